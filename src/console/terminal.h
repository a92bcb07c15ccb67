// The narrow interface between the Console and its screen back end. The Console owns the screen
// model (the row, the column, the colour, the wrap at column 80) and hands a back end only
// finished pieces: text that fits on the current row, line feeds, clears and cursor moves. The
// back ends are the core's own: EditingTerminal (an ANSI screen), PlainTerminal (pipes and
// files), TranscriptTerminal (a copy of another's text) and the tests' recorder. A front end
// chooses one and builds it on the ports it implements (platform/: TerminalScreen and
// KeySource, or ByteSink and LineInput).
//
// The Console calls it from the thread that plays the game, never from a signal handler.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/terminal_screen.h"

namespace marrowen {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Text without line breaks that fits on the current row, in colour 0..31.
  virtual void write(std::string_view text, int colour) = 0;
  // The same text with the display columns it takes, which the Console has counted already: a
  // back end that keeps a screen of its own need not count them again.
  virtual void write_measured(std::string_view text, int colour, int columns) {
    static_cast<void>(columns);
    write(text, colour);
  }
  // To column 1 of the next row.
  virtual void line_feed() = 0;
  virtual void clear() = 0;
  // Row and column counted from 1, within the rows drawn since the last clear.
  virtual void move_to(int row, int column) = 0;

  // Reads one line of at most `max_chars` characters (a UTF-8 character counts as one), without
  // its line end and without control characters. Returns nullopt at the end of input, and once
  // the output has failed (see failure()), so that a game whose screen is gone stops there. When
  // echoes_input() is true the back end has echoed the kept text itself, starting at `column`;
  // otherwise the Console echoes it. Everything written so far is made visible before the read
  // waits for input; a line typed ahead may be returned without writing anything out.
  virtual std::optional<std::string> read_line(size_t max_chars, int column, int colour) = 0;
  virtual bool echoes_input() const = 0;

  // Makes everything written so far visible (before a pause, and at the end).
  virtual void flush() = 0;

  // Why the output could not be written (the reader of a pipe is gone, the disk is full), or
  // nothing while it can. What is written after a failure is dropped.
  virtual Failure failure() const { return std::nullopt; }

  // The size of the window the screen is shown in; nothing when it is no window (a pipe, a file)
  // or cannot tell.
  virtual std::optional<WindowSize> window_size() { return std::nullopt; }
};

}  // namespace marrowen
