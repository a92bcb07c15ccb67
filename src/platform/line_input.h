// Where a line-by-line back end (console/plain_terminal.h, or the editing terminal when the keys
// cannot be read one by one) gets its typed lines. The core has one over any ByteSource
// (console/line_source.h); a front end may read a terminal in its own way behind it, in the
// terminal's line mode or key by key with its own echo (posix/tty_line_input.h).
//
// The core may assume: each line comes whole and in order, with no control character and at
// most `max_chars` characters; an input that cannot be read any more has ended, then and at
// every later call. The core reads it from one thread and never from a signal handler.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace marrowen {

// Where a line-by-line back end gets its typed lines. A front end can read a terminal in its own
// way behind it (in the terminal's line mode, or key by key with its own echo).
class LineInput {
 public:
  virtual ~LineInput() = default;
  // One line without its line end, at most `max_chars` characters, no control character;
  // nullopt at the end of input.
  virtual std::optional<std::string> read_line(size_t max_chars) = 0;
  // True when the typed line is on the screen already (a terminal in its own line mode showed
  // it, or the reader echoed it as it was typed): the Console must not show it a second time.
  virtual bool shows_typed_line() const { return false; }
  // True when the next read_line() will not wait: a whole line (or the end of the input) has
  // been read ahead. A back end writes its output out only before a read that waits, so that a
  // script piped in gets few large writes, and a program that waits for each prompt still sees
  // it.
  virtual bool line_waiting() const { return false; }
  // Called just before the prompt of the next read_line() is written out: `open` tells whether
  // it leaves its row open. A reader that ends the program's last row itself (a terminal's line
  // mode, on a signal) knows it from here on, even before its read has begun.
  virtual void prompt_row_open(bool open) { static_cast<void>(open); }
};

}  // namespace marrowen
