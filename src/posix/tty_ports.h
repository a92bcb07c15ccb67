// The player's terminal as the core's editing terminal sees it: its keys read in raw mode, and
// its screen with the TtySession that puts the terminal back on every way out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/key_source.h"
#include "platform/terminal_screen.h"
#include "posix/fd_stream.h"
#include "posix/tty_session.h"

namespace marrowen {

// The keys of `fd`, read in blocks so that a burst (a paste, keys typed ahead) is taken at once.
// A stop and continue of the program end a waiting read (the TtySession arranges that in raw
// mode) and are reported.
class KeyReader : public KeySource {
 public:
  explicit KeyReader(int fd) : fd_(fd) {}
  Key next(int wait_ms) override;
  bool typed_ahead() const override { return next_ != end_; }
  void line_begins() override;

 private:
  int fd_;
  std::array<unsigned char, 256> typed_{};
  size_t next_ = 0;
  size_t end_ = 0;
};

// The screen `out_fd`, kept under a TtySession over `in_fd` for as long as the screen lives.
class TtyScreen : public TerminalScreen {
 public:
  TtyScreen(int in_fd, int out_fd, TtySession::Setup setup)
      : out_fd_(out_fd), sink_(out_fd, false), session_(in_fd, out_fd, setup) {}

  // True when the input is a terminal in raw mode, to be read key by key.
  bool raw() const { return session_.raw(); }

  void write(std::string_view bytes) override { sink_.write(bytes); }
  Failure failure() const override { return sink_.failure(); }
  std::optional<WindowSize> window_size() override;
  bool attributes_reset() override { return TtySession::attributes_lost(); }
  void row_open(bool open) override { TtySession::set_row_open(open); }

 private:
  int out_fd_;
  FdByteSink sink_;
  TtySession session_;
};

// The size of the window `fd` shows, or nothing when it is no terminal.
std::optional<WindowSize> tty_window_size(int fd);

}  // namespace marrowen
