// The game's text console: an 80-column screen written piece by piece in 32 colours (16 to 31
// blink), with the game's number text, a line reader with the field rules, and the fixed
// 1.7-second pause. The Console keeps the screen model itself (row, column, colour, the piece
// rule and the wrap at column 80) and passes finished output to a Terminal back end. It also
// carries the game's random source and clock, so that one Console and one GameState are all a
// rule needs.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/random.h"
#include "console/terminal.h"
#include "console/text_width.h"
#include "platform/clock.h"
#include "platform/front_end_hooks.h"

namespace marrowen {

inline constexpr size_t kMaxLineLength = 255;

// Thrown by read_line when the input has ended (Ctrl-D on an empty line, the end of a pipe).
struct EndOfInput : std::runtime_error {
  EndOfInput() : std::runtime_error("end of input") {}
};

// The first field of a typed line: leading blanks, tabs and line feeds skipped; a field that
// opens with a double quote runs to the next one (or the end); any other runs to the first comma
// (or the end), trailing blanks kept.
std::string first_field(std::string_view line);
// The same field as a view into `line`.
std::string_view first_field_view(std::string_view line);

class Console {
 public:
  Console(Terminal& terminal, Clock& clock, RandomSource& random);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void set_colour(int n) { colour_ = n; }
  int colour() const { return colour_; }

  void clear_screen();
  // One piece: a piece that would cross column 80 but fits on a line starts a new line.
  void print_text(std::string_view text);
  // A number piece: the sign position, the digits, one trailing blank.
  void print_number(double x, int digits = 7);
  // Blanks that follow no piece rule.
  void print_blanks(int n);
  void end_line();
  // A message of one piece that ends its line.
  void print_line(std::string_view text) {
    print_text(text);
    end_line();
  }
  void locate(int row, int column);

  // Prints the prompt (and "? " when asked), reads a line, returns its first field. Throws
  // EndOfInput at the end of input.
  std::string read_line(std::string_view prompt, bool question_mark = false);
  // The two halves of read_line, for a front end that hands the game its lines itself (the
  // agent session): the prompt, and then the line typed at it, shown as a back end that does
  // not echo shows it. take_typed_line returns the line's first field, a view into `line`.
  void show_prompt(std::string_view prompt, bool question_mark = false);
  std::string_view take_typed_line(std::string_view line);

  // Waits 1.7 seconds by the time of day; reports midnight passing and starts again. Returns at
  // once when pauses are switched off (--no-pause).
  void pause();
  void set_pauses(bool on) { pauses_ = on; }

  int row() const { return row_; }
  int column() const { return column_; }

  void flush() { terminal_.flush(); }

  RandomSource& random() { return random_; }
  Clock& clock() { return clock_; }

  void set_front_end_hooks(FrontEndHooks hooks) { hooks_ = std::move(hooks); }
  // A warning when the terminal's window is smaller than the game's 80 by 25 screen; empty when
  // it fits or is no window.
  std::string window_warning() const;
  void end_sequence_begins() const {
    if (hooks_.end_sequence_begins) hooks_.end_sequence_begins();
  }

 private:
  // Writes text at the cursor, wrapping at column 80 in the middle of anything; with `draw`
  // false only moves the model over text that the back end has echoed itself.
  void put(std::string_view text, bool draw);
  // Writes text that takes `columns` columns and fits on the row at the cursor.
  void write_on_row(std::string_view text, int columns);
  // A piece that does not fit on the rest of the row.
  void print_crossing_piece(std::string_view text);

  Terminal& terminal_;
  Clock& clock_;
  RandomSource& random_;
  int colour_ = 7;
  int row_ = 1;
  int column_ = 1;  // 81 after the last column was written: the next character wraps
  bool pauses_ = true;
  FrontEndHooks hooks_;
};

// Sets the colour, then prints a one-piece message that ends its line.
inline void say_in_colour(Console& console, int colour, std::string_view text) {
  console.set_colour(colour);
  console.print_line(text);
}

}  // namespace marrowen
