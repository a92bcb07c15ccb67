// The high-score file's system calls on a POSIX system: flock for the lock, fsync for the
// durable write, rename for the atomic replacement. Reasons are strerror's words.
//
// The new table is written where the system allows to a file with no name (O_TMPFILE), which
// is linked in beside the score file only once it is whole, so that a game killed while writing
// leaves nothing. Elsewhere it is written to a named temporary file. Either way the name is
// short enough wherever the score file's own name fits, and a game holding the lock removes
// the temporaries of its own naming left by games that were killed: those whose game is gone.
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
  explicit PosixScoreFiles(std::function<bool()> asked_to_end = {})
      : asked_to_end_(std::move(asked_to_end)) {}

  std::string resolve_link(const std::string& path) override;
  ReadResult read_file(const std::string& path, const ByteTaker& take) override;
  // The lock is a descriptor of the file (or of its folder) with flock's exclusive lock on it;
  // closing it gives the lock back.
  LockResult lock(const std::string& path, double seconds) override;
  bool still_names(LockId lock, const std::string& path) override;
  void unlock(LockId lock) override;
  Failure write_temporary(const std::string& path, std::string_view bytes,
                          std::string* temporary) override;
  Failure replace(const std::string& temporary, const std::string& path) override;
  void remove(const std::string& temporary) override;

 private:
  std::function<bool()> asked_to_end_;
};

}  // namespace marrowen
