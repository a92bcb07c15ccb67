// The high-score file's system calls on a POSIX system: flock for the lock, fsync for the
// durable write, rename for the atomic replacement. Reasons are strerror's words.
#pragma once

#include <string>
#include <string_view>

#include "platform/score_file_system.h"

namespace marrowen {

class PosixScoreFiles : public ScoreFileSystem {
 public:
  std::string resolve_link(const std::string& path) override;
  ReadResult read_file(const std::string& path, size_t max_bytes) override;
  // The lock is a descriptor of the file (or of its folder) with flock's exclusive lock on it;
  // closing it gives the lock back.
  Failure lock(const std::string& path, LockId* lock) override;
  bool still_names(LockId lock, const std::string& path) override;
  void unlock(LockId lock) override;
  Failure write_temporary(const std::string& path, std::string_view bytes,
                          std::string* temporary) override;
  Failure replace(const std::string& temporary, const std::string& path) override;
  void remove(const std::string& temporary) override;
};

}  // namespace marrowen
