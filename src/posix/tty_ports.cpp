/*
 * Turns reads of the terminal into single key events and asks for the window's size. KeyReader
 * hands out one block of typed bytes before it reads the next, and TtySession's flags tell it
 * whether an interrupted wait was a continue.
 */
#include "posix/tty_ports.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace marrowen {

KeySource::Key KeyReader::next(int wait_ms) {
  while (next_ == end_) {
    if (wait_ms >= 0) {
      pollfd in{fd_, POLLIN, 0};
      const int ready = poll(&in, 1, wait_ms);
      if (ready == 0) return {Event::kNoByte};
      if (ready < 0 && errno == EINTR) {
        if (TtySession::continued()) return {Event::kContinued, 0, TtySession::shell_had_screen()};
        // Any other signal starts the wait again with the whole of wait_ms.
        continue;
      }
      // An error or a hang-up is found by the read below.
    }
    const ssize_t n = ::read(fd_, typed_.data(), typed_.size());
    if (n > 0) {
      next_ = 0;
      end_ = static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      if (TtySession::continued()) return {Event::kContinued, 0, TtySession::shell_had_screen()};
    } else {
      // End of file and every read error but EINTR end the input alike.
      return {Event::kEnded};
    }
  }
  return {Event::kByte, typed_[next_++]};
}

void KeyReader::line_begins() {
  // A stop before the prompt was drawn needs no redraw.
  TtySession::continued();
  // Called for its side effect: asking clears the flag.
  TtySession::shell_had_screen();
}

std::optional<WindowSize> tty_window_size(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return WindowSize{size.ws_col, size.ws_row};
}

std::optional<WindowSize> TtyScreen::window_size() { return tty_window_size(out_fd_); }

}  // namespace marrowen
