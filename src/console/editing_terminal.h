// The back end for a screen that understands ANSI escapes (a terminal, the Windows console, the
// page's terminal widget), the same on every front end. It writes the game's rows as the ANSI
// stream of console/ansi_stream.h to a TerminalScreen and, given a KeySource, edits each typed
// line itself with the LineEditor: it echoes the keys, keeps the lines typed so far for Up and
// Down, waits after an Escape for the rest of a key's sequence, and draws the prompt's row and the
// line again when the program is continued after a stop. Without a key source it reads whole
// lines, and the Console echoes them.
//
// Output is gathered and written out before every read that waits for a key (and at flush(), and
// when much has gathered); the keys of a burst (a paste) are shown together once it is read, and
// the end of a line goes out with its answer. When the window's size has changed since the last
// prompt and is smaller than 80 by 25 (or it was too short at the start, where the title screen
// scrolled its warning away), the warning is shown on a row of its own before the next prompt.
//
// EchoingLineInput is the same key handling for the plain back end: the keys echoed into a
// stream without cursor control (a pipe that a player's terminal feeds), each key written out at
// once, a deletion as back, blank, back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/ansi_stream.h"
#include "console/line_editor.h"
#include "console/line_source.h"
#include "platform/key_source.h"
#include "console/terminal.h"
#include "platform/terminal_screen.h"

namespace marrowen {

class EditingTerminal : public Terminal {
 public:
  struct Setup {
    // False writes no colour change at all (--color=never, NO_COLOR).
    bool colour = true;
    // How long an Escape with nothing after it waits before it counts as the Escape key.
    int escape_wait_ms = LineEditor::kEscapeWaitMs;
    // Ctrl-Z then Enter on an empty line ends the input, as on a Windows console.
    bool ctrl_z_ends_input = false;
    // The screen's attributes are reset at the end. Off where the front end resets them itself
    // on every way out, the end included.
    bool reset_attributes_at_end = true;
  };

  // The keys are read one by one from `keys` and edited here.
  EditingTerminal(std::unique_ptr<TerminalScreen> screen, std::unique_ptr<KeySource> keys,
                  Setup setup);
  // Whole lines from `lines` (the input is no terminal), echoed by the Console.
  EditingTerminal(std::unique_ptr<TerminalScreen> screen, std::unique_ptr<LineInput> lines,
                  Setup setup);
  // Ends the row the game left open, so that the shell's prompt goes on a fresh one.
  ~EditingTerminal() override;
  EditingTerminal(const EditingTerminal&) = delete;
  EditingTerminal& operator=(const EditingTerminal&) = delete;

  void write(std::string_view text, int colour) override;
  void line_feed() override;
  void clear() override;
  void move_to(int row, int column) override;
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return keys_ != nullptr; }
  void flush() override;
  Failure failure() const override { return screen_->failure(); }
  std::optional<WindowSize> window_size() override { return screen_->window_size(); }

 private:
  EditingTerminal(std::unique_ptr<TerminalScreen> screen, Setup setup);
  void set_colour(int colour);
  std::optional<std::string> edit_line(size_t max_chars, int column, int colour);
  void echo(LineEditor& editor, int colour);
  // Draws the prompt's row and the line again after a continue: on the shell's fresh row when
  // the shell had the screen, over the rows of the input otherwise.
  void redraw(LineEditor& editor, int colour, bool shell_had_screen);
  // What the Console drew on the current row, again.
  void draw_row_pieces();
  void warn_if_window_too_small();
  // A row of its own for `warning` above the prompt's row, which moves down one row.
  void warn_above_prompt(const std::string& warning);

  std::unique_ptr<TerminalScreen> screen_;
  std::unique_ptr<KeySource> keys_;   // or
  std::unique_ptr<LineInput> lines_;  // when the keys cannot be read one by one
  Setup setup_;
  AnsiStream output_;
  bool row_started_ = false;
  bool input_ended_ = false;
  LineHistory history_;

  // What the Console drew on the current row (since the row began, or since a locate to
  // `row_start_column_`), to draw it again after a stop or a warning.
  struct Piece {
    int colour;
    std::string text;
  };
  std::vector<Piece> row_pieces_;
  int row_start_column_ = 1;

  // The window at the last prompt. A window too short for the title screen scrolls the warning
  // under the title away: it is said again before the first prompt.
  std::optional<WindowSize> window_;
  bool short_at_start_ = false;
};

class EchoingLineInput : public LineInput {
 public:
  EchoingLineInput(std::unique_ptr<KeySource> keys, std::unique_ptr<TerminalScreen> echo);
  std::optional<std::string> read_line(size_t max_chars) override;
  bool shows_typed_line() const override { return true; }

 private:
  std::unique_ptr<KeySource> keys_;
  std::unique_ptr<TerminalScreen> echo_;
  LineHistory history_;
  bool ended_ = false;
};

// The warning for a window smaller than the game's 80 by 25 screen, or nothing.
std::optional<std::string> window_warning(WindowSize size);

}  // namespace marrowen
