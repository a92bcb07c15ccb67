// The high-score calls of a session that keeps no file: there is never a file yet, and a new
// one goes nowhere. The end screens then show the table of a game's first result, as a game
// with a new score file shows it, and nothing is written anywhere.
#pragma once

#include "platform/score_file_system.h"

namespace marrowen {

class NoScoreFile : public ScoreFileSystem {
 public:
  std::string resolve_link(const std::string& path) override { return path; }
  ReadResult read_file(const std::string&, const ByteTaker&) override { return {}; }
  LockResult lock(const std::string&, double) override {
    return {LockStatus::kHeld, std::make_unique<Lock>(), {}};
  }
  bool still_names(const Lock&, const std::string&) override { return true; }
  void unlock(std::unique_ptr<Lock>) override {}
  Failure write_temporary(const std::string&, std::string_view, std::string* temporary) override {
    *temporary = "(none)";
    return std::nullopt;
  }
  Failure replace(const std::string&, const std::string&) override { return std::nullopt; }
  void remove(const std::string&) override {}
};

}  // namespace marrowen
