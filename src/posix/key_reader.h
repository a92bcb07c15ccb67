// The keys of a terminal in raw mode, one byte at a time, read in blocks so that a burst (a
// paste, keys typed ahead) is taken at once. A wait can be bounded, for the editor's wait after a
// lone Escape, and a stop and continue of the program is reported, so that the line can be shown
// again.
#pragma once

#include <array>
#include <cstddef>

#include "console/line_editor.h"

namespace marrowen {

class KeyReader {
 public:
  static constexpr int kTimedOut = -1;   // no byte within the wait
  static constexpr int kEnded = -2;      // the end of the input (or a hang-up)
  static constexpr int kContinued = -3;  // the program was stopped and continued meanwhile

  explicit KeyReader(int fd) : fd_(fd) {}

  // The next typed byte, or one of the values above; `wait_ms` negative waits for ever.
  int next_byte(int wait_ms);
  // One event for `editor`: the next key fed to it, the end of its wait after a lone Escape, or
  // the end of the input (kInputEnded). `continued` tells that the program was stopped and
  // continued meanwhile (and nothing was fed).
  LineEditor::Step feed(LineEditor& editor, bool& continued);
  // True when read bytes are left over (the keys of a burst still to come).
  bool typed_ahead() const { return next_ != end_; }

 private:
  int fd_;
  std::array<unsigned char, 256> typed_{};
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace marrowen
