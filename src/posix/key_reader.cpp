/*
 * Hands out typed bytes from a block buffer and turns each outcome into one editor step. The
 * buffer is refilled only once next_ reaches end_, and the special results are negative, so no
 * byte 0..255 can be mistaken for one.
 */
#include "posix/key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "posix/tty_session.h"

namespace marrowen {

int KeyReader::next_byte(int wait_ms) {
  while (next_ == end_) {
    if (wait_ms >= 0) {
      pollfd in{fd_, POLLIN, 0};
      const int ready = poll(&in, 1, wait_ms);
      if (ready == 0) return kTimedOut;
      if (ready < 0 && errno == EINTR) {
        if (TtySession::continued()) return kContinued;
        continue;
      }
      // An error or a hang-up is found by the read below.
    }
    const ssize_t n = ::read(fd_, typed_.data(), typed_.size());
    if (n > 0) {
      // After a read of 5 bytes, this call and the next four are served from the block.
      next_ = 0;
      end_ = static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (TtySession::continued()) return kContinued;
      continue;
    } else {
      return kEnded;
    }
  }
  return typed_[next_++];
}

LineEditor::Step KeyReader::feed(LineEditor& editor, bool& continued) {
  continued = false;
  // The wait is bounded only within an escape, where a lone Escape and the start of a key's
  // sequence look alike.
  const int byte = next_byte(editor.in_escape() ? LineEditor::kEscapeWaitMs : -1);
  switch (byte) {
    case kEnded:
      return LineEditor::Step::kInputEnded;
    case kTimedOut:
      editor.time_out();
      return LineEditor::Step::kReading;
    case kContinued:
      continued = true;
      return LineEditor::Step::kReading;
    default:
      return editor.feed(static_cast<unsigned char>(byte));
  }
}

}  // namespace marrowen
