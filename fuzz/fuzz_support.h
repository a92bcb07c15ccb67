// Pieces shared by the fuzz targets: a clock that stands still, a scratch directory that lives
// as long as the fuzzing process, and a sink for the screen output.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/clock.h"

namespace marrowen::fuzzing {

// Noon on a fixed day; naps do not move it, so a pause that is not switched off would hang and
// be reported as one.
class FixedClock : public Clock {
 public:
  double seconds_since_midnight() override { return 12 * 3600; }
  void nap() override {}
  Date today() override { return Date{7, 4, 1998}; }
};

// A directory of its own under the temporary directory, removed when the process ends.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "marrowen-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& scratch_directory() {
  static const ScratchDirectory directory;
  return directory.path();
}

// Where the screen output goes: written like a pipe, read by no one.
inline std::FILE* null_output() {
  static std::FILE* const out = std::fopen("/dev/null", "w");
  if (out == nullptr) std::abort();
  return out;
}

}  // namespace marrowen::fuzzing
