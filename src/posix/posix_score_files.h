// The high-score file's system calls on a POSIX system: flock for the lock, fsync for the
// durable write, rename for the atomic replacement. Reasons are strerror's words.
//
// The new table is written where the system allows to a file with no name (O_TMPFILE), which
// is linked in beside the score file only once it is whole, so that a game killed while writing
// leaves nothing. Elsewhere it is written to a named temporary file. Either way the name is
// short enough wherever the score file's own name fits, and a game holding the lock removes
// the temporaries of its own naming left by games that were killed: those whose game is gone.
//
// A table kept in place is written over with pwrite and cut with ftruncate, after its journal
// has been written and synced beside it; the journal's name is synced in and out of the folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "endgame/score_file.h"
#include "platform/score_file_system.h"

namespace marrowen {

class PosixScoreFiles : public ScoreFileSystem {
 public:
  // `asked_to_end` says whether a signal has asked the program to end: a game waiting for the
  // lock then stops waiting. Without it the wait runs its full time.
  // `in_place` makes it the calls of a table kept in place (the shared table of an installed
  // game): links are never followed, and the journal calls work.
  explicit PosixScoreFiles(std::function<bool()> asked_to_end = {}, bool in_place = false)
      : asked_to_end_(std::move(asked_to_end)), in_place_(in_place) {}

  std::string resolve_link(const std::string& path) override;
  ReadResult read_file(const std::string& path, const ByteTaker& take) override;
  // The lock is a descriptor of the file (or of its folder) with flock's exclusive lock on it;
  // closing it gives the lock back. While it is held SIGINT, SIGTERM, SIGHUP and SIGQUIT wait,
  // so that the update is finished before one of them ends the program.
  LockResult lock(const std::string& path, double seconds) override;
  bool still_names(const Lock& lock, const std::string& path) override;
  void unlock(std::unique_ptr<Lock> lock) override;
  Failure write_temporary(const std::string& path, std::string_view bytes,
                          std::string* temporary) override;
  Failure replace(const std::string& temporary, const std::string& path) override;
  void remove(const std::string& temporary) override;

  // The journal is the file named after the table with ".journal" added (the name cut as a
  // temporary's is when it would not fit), written with the table's permission bits.
  bool keeps_in_place() const override { return in_place_; }
  Journal read_journal(const std::string& path, size_t max_bytes) override;
  Failure write_journal(const std::string& path, std::string_view bytes) override;
  Failure rewrite(const std::string& path, std::string_view bytes) override;
  Failure remove_journal(const std::string& path) override;

 private:
  // O_NOFOLLOW for a table kept in place, whose links are not followed.
  int no_follow() const;

  std::function<bool()> asked_to_end_;
  bool in_place_ = false;
};

}  // namespace marrowen
