// The bytes that draw the game's screen on an ANSI terminal, for every front end that drives one
// (the POSIX terminal, the browser's terminal widget, the Windows console): the colour map, the
// attribute reset, the clear, cursor moves and the line end. AnsiStream gathers them for one
// screen and sends a colour change only when the colour changes; with colour off it writes no
// colour byte at all.
#pragma once

#include <string>
#include <string_view>

namespace marrowen {

// A row ends by going back to column 1 and down: a terminal in raw mode does not turn LF into
// CR LF itself.
inline constexpr std::string_view kAnsiLineEnd = "\r\n";
inline constexpr std::string_view kAnsiResetAttributes = "\x1b[0m";
// Erases from the cursor to the end of its row, and to the end of the screen.
inline constexpr std::string_view kAnsiEraseRow = "\x1b[K";
inline constexpr std::string_view kAnsiEraseBelow = "\x1b[J";
inline constexpr std::string_view kAnsiCursorUp = "\x1b[A";

// The SGR sequence for game colour 0..31 (16..31 blink) on the game's black background:
// ESC[0;<fg>;40m, blinking ESC[0;5;<fg>;40m; empty for any other number.
std::string colour_sequence(int colour);
// Cursor to `row` and `column`, both counted from 1.
std::string cursor_position(int row, int column);
// Cursor to `column` of its own row.
std::string cursor_column(int column);
// Cursor up `rows` rows, in its column.
std::string cursor_up(int rows);

class AnsiStream {
 public:
  explicit AnsiStream(bool colour) : colour_(colour) {}

  bool colour() const { return colour_; }
  // Sends `colour` unless it is the one shown already.
  void set_colour(int colour);
  // The terminal's attributes were changed behind the stream's back (a stop, a reset): the next
  // text sets its colour again.
  void forget_colour() { shown_colour_ = -1; }

  void write(std::string_view text, int colour);
  void line_feed() { bytes_ += kAnsiLineEnd; }
  // Clears the screen to black (to the terminal's own background with colour off).
  void clear();
  void move_to(int row, int column) { bytes_ += cursor_position(row, column); }
  // Any other bytes: the line editor's echo, a redraw's erasing.
  void raw(std::string_view bytes) { bytes_ += bytes; }
  // Back to the terminal's own colours (at the end, before the shell has the screen).
  void reset_attributes();

  const std::string& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  void clear_bytes() { bytes_.clear(); }

 private:
  bool colour_;
  int shown_colour_ = -1;  // the colour last sent, -1 before the first
  std::string bytes_;
};

}  // namespace marrowen
