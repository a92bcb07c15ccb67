// The high-score file's system calls on Windows: the wide file API, so that a path with é or 漢
// works; FlushFileBuffers for the durable write; MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH for the atomic replacement (rename cannot replace an existing file
// there); GetFileType to tell a file on disk from NUL, CON or a pipe. Reasons are in the words
// the game uses on Linux ("Permission denied", "No space left on device").
//
// The lock is a named mutex for the file's full path. A byte-range lock (LockFileEx) would need
// the file itself held open, which keeps MoveFileExW from replacing it, and there may be no file
// to lock yet; the mutex creates nothing on disk, and a game that dies holding it gives it up.
//
// The new table goes to a named temporary file beside the score file (there are no unnamed
// files to link in); a game holding the lock removes those of its own naming whose game is gone.
#pragma once

#include <string>
#include <string_view>

#include "platform/score_file_system.h"

namespace marrowen {

class WindowsScoreFiles : public ScoreFileSystem {
 public:
  std::string resolve_link(const std::string& path) override;
  ReadResult read_file(const std::string& path, const ByteTaker& take) override;
  LockResult lock(const std::string& path, double seconds) override;
  bool still_names(const Lock& lock, const std::string& path) override;
  void unlock(std::unique_ptr<Lock> lock) override;
  Failure write_temporary(const std::string& path, std::string_view bytes,
                          std::string* temporary) override;
  Failure replace(const std::string& temporary, const std::string& path) override;
  void remove(const std::string& temporary) override;
};

// The words for a Win32 error code, the same as Linux has for the matching errno.
std::string windows_error_words(unsigned long error);

}  // namespace marrowen
