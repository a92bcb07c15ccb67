// Puts the Windows console in the modes the game needs and makes sure it comes back. While a
// ConsoleSession lives the output takes UTF-8 and, when the console can, ANSI escapes (virtual
// terminal processing); when both ends are the console, the keys are read one by one (line
// input and echo off, Ctrl-C still a signal). The console's own code page and modes come back
// at the end of the session, on Ctrl-C or Ctrl-Break, and when the window is closed; the screen
// attributes are reset then too when colour was on (on the ordinary way out that is the
// terminal's part).
//
// The control handler runs on a thread of its own and needs a view of the session outside any
// object, so there can be only one live session at a time; a second one changes nothing.
#pragma once

#include <windows.h>

namespace marrowen {

class ConsoleSession {
 public:
  ConsoleSession(HANDLE in, HANDLE out, bool reset_attributes);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // The output is a console that understands ANSI escapes.
  bool escapes() const { return escapes_; }
  // The keys are read one at a time (ReadConsoleInputW) for the game's own line editor.
  bool raw_input() const { return raw_input_; }

 private:
  bool owner_ = false;
  bool escapes_ = false;
  bool raw_input_ = false;
};

// True when `handle` is a console (not a pipe, a file or NUL).
bool is_console(HANDLE handle);

}  // namespace marrowen
