// Puts the player's terminal in raw mode for the editor and makes sure it comes back. While a
// TtySession lives, the input terminal has ICANON and ECHO off (ISIG stays on, so Ctrl-C and
// Ctrl-Z still signal) and reads return at every key. Every way out restores the terminal's own
// settings and resets the screen attributes: the end of the session, SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE (which are then raised again with their default action, so the exit status
// is the usual one). Ctrl-Z restores the terminal before the program stops, and raw mode comes
// back when it is continued in the foreground.
//
// The signal handlers need a view of the session outside any object, so there can be only one
// live session at a time; a second one made meanwhile changes nothing and handles no signal.
#pragma once

namespace marrowen {

class TtySession {
 public:
  // `in_fd` is put in raw mode when it is a terminal. `reset_attributes`: write ESC[0m to
  // `out_fd` on the way out (not when colour is off: then no escape byte is written at all).
  TtySession(int in_fd, int out_fd, bool reset_attributes);
  ~TtySession();
  TtySession(const TtySession&) = delete;
  TtySession& operator=(const TtySession&) = delete;

  // True when the input is a terminal in raw mode under this session.
  bool raw() const { return owner_ && raw_input_; }

  // True once after the program was stopped and continued: the screen attributes were reset
  // meanwhile, so the next text must set its colour again.
  static bool attributes_lost();
  // True once after the program was continued. With a raw input a stop and a continue also end
  // a waiting read with EINTR, so that the editor can show its line again at once (the screen
  // below it was the shell's meanwhile).
  static bool continued();

 private:
  bool owner_ = false;
  bool raw_input_ = false;
};

}  // namespace marrowen
