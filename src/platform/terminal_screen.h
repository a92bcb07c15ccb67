// The screen of a terminal that the core draws and edits lines on (console/editing_terminal.h):
// where its ANSI bytes go, and the little that only the platform knows about the window and about
// the program being stopped behind the game's back. Only write() must be given; the rest answer
// for a screen that has no such thing.
//
// The core may assume: write() takes all of the bytes, or what the screen takes before it goes
// away (a closed terminal, a reader gone); the rest is lost with it, and failure() says why, so
// that the game stops at its next read. No call fails otherwise. The core calls it from the
// thread that plays the game, never from a signal handler.
#pragma once

#include <optional>

#include "platform/byte_stream.h"

namespace marrowen {

struct WindowSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

class TerminalScreen : public ByteSink {
 public:
  // The window's size now; nullopt when the output is no window (a pipe) or cannot tell.
  virtual std::optional<WindowSize> window_size() { return std::nullopt; }
  // True once after the screen's attributes were reset behind the game's back (the program was
  // stopped and the shell had the screen): the next text sets its colour again.
  virtual bool attributes_reset() { return false; }
  // Told after every write out whether the cursor stands on a row the game has begun, so that a
  // way out the game never sees (a signal) can end that row first.
  virtual void row_open(bool open) { static_cast<void>(open); }
};

}  // namespace marrowen
