#include "console/editing_terminal.h"

#include <utility>

#include "console/text_width.h"

namespace marrowen {

namespace {

constexpr int kScreenRows = 25;
constexpr int kWarningColour = 12;
// Output is written out at the latest when this much has gathered.
constexpr size_t kOutputLimit = 1 << 16;

using Step = LineEditor::Step;

// One event of `keys` for `editor`: the next byte fed to it, the end of its wait after a lone
// Escape, or the end of the input. A continue of the program is handed to `continued`, with
// whether the shell had the screen meanwhile.
template <typename Continued>
Step feed_next_key(KeySource& keys, LineEditor& editor, int escape_wait_ms, Continued&& continued) {
  const KeySource::Key key = keys.next(editor.in_escape() ? escape_wait_ms : -1);
  switch (key.event) {
    case KeySource::Event::kByte:
      return editor.feed(key.byte);
    case KeySource::Event::kNoByte:
      editor.time_out();
      return Step::kReading;
    case KeySource::Event::kContinued:
      continued(key.shell_had_screen);
      return Step::kReading;
    case KeySource::Event::kEnded:
      break;
  }
  return Step::kInputEnded;
}

}  // namespace

std::optional<std::string> window_warning(WindowSize size) {
  if (size.columns <= 0 || size.rows <= 0) return std::nullopt;
  if (size.columns >= kScreenWidth && size.rows >= kScreenRows) return std::nullopt;
  // Short, so that it reads whole on a narrow window too.
  return "The game needs " + std::to_string(kScreenWidth) + "x" + std::to_string(kScreenRows) +
         "; this window is " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".";
}

EditingTerminal::EditingTerminal(std::unique_ptr<TerminalScreen> screen, Setup setup)
    : screen_(std::move(screen)), setup_(setup), output_(setup.colour) {
  window_ = screen_->window_size();
  short_at_start_ = window_.has_value() && window_->rows > 0 && window_->rows < kScreenRows;
}

EditingTerminal::EditingTerminal(std::unique_ptr<TerminalScreen> screen,
                                 std::unique_ptr<KeySource> keys, Setup setup)
    : EditingTerminal(std::move(screen), setup) {
  keys_ = std::move(keys);
}

EditingTerminal::EditingTerminal(std::unique_ptr<TerminalScreen> screen,
                                 std::unique_ptr<LineInput> lines, Setup setup)
    : EditingTerminal(std::move(screen), setup) {
  lines_ = std::move(lines);
}

EditingTerminal::~EditingTerminal() {
  if (row_started_) output_.line_feed();
  row_started_ = false;
  if (setup_.reset_attributes_at_end) output_.reset_attributes();
  flush();
}

void EditingTerminal::set_colour(int colour) {
  if (screen_->attributes_reset()) output_.forget_colour();
  output_.set_colour(colour);
}

void EditingTerminal::write(std::string_view text, int colour) {
  if (text.empty()) return;
  set_colour(colour);
  output_.write(text, colour);
  row_started_ = true;
  if (!row_pieces_.empty() && row_pieces_.back().colour == colour) {
    row_pieces_.back().text += text;
  } else {
    row_pieces_.push_back({colour, std::string(text)});
  }
  if (output_.size() >= kOutputLimit) flush();
}

void EditingTerminal::line_feed() {
  output_.line_feed();
  row_started_ = false;
  row_pieces_.clear();
  row_start_column_ = 1;
}

void EditingTerminal::clear() {
  output_.clear();
  row_started_ = false;
  row_pieces_.clear();
  row_start_column_ = 1;
}

void EditingTerminal::move_to(int row, int column) {
  row_pieces_.clear();
  row_start_column_ = column;
  output_.move_to(row, column);
  row_started_ = true;
}

void EditingTerminal::flush() {
  if (output_.size() > 0) screen_->write(output_.bytes());
  output_.clear_bytes();
  screen_->row_open(row_started_);
}

std::optional<std::string> EditingTerminal::read_line(size_t max_chars, int column, int colour) {
  warn_if_window_too_small();
  flush();
  if (screen_->failure()) return std::nullopt;
  if (keys_ != nullptr) return edit_line(max_chars, column, colour);
  if (lines_ == nullptr) return std::nullopt;
  return lines_->read_line(max_chars);
}

std::optional<std::string> EditingTerminal::edit_line(size_t max_chars, int column, int colour) {
  if (input_ended_) return std::nullopt;
  keys_->line_begins();
  LineEditor editor(max_chars, column,
                    {&history_, LineEditor::Echo::kCursorControl, setup_.ctrl_z_ends_input});
  for (;;) {
    const Step step =
        feed_next_key(*keys_, editor, setup_.escape_wait_ms,
                      [&](bool shell_had_screen) { redraw(editor, colour, shell_had_screen); });
    echo(editor, colour);
    switch (step) {
      case Step::kReading:
        // The keys of a burst are shown together once it is read.
        if (!keys_->typed_ahead()) flush();
        if (screen_->failure()) {
          input_ended_ = true;
          return std::nullopt;
        }
        break;
      case Step::kLineEnded:
        // Its end goes out with the answer: the page's widget draws the first write after a key
        // at once, and later ones only after a timer.
        row_started_ = true;  // the Console ends the row
        history_.add(editor.text());
        return editor.text();
      case Step::kInputEnded:
        input_ended_ = true;
        flush();
        return std::nullopt;
    }
  }
}

void EditingTerminal::echo(LineEditor& editor, int colour) {
  const std::string echo = editor.take_echo();
  if (echo.empty()) return;
  set_colour(colour);
  output_.raw(echo);
}

void EditingTerminal::redraw(LineEditor& editor, int colour, bool shell_had_screen) {
  // After Ctrl-Z the shell left the cursor on a row of its own and the game's rows above stay as
  // they are; after a continue alone the input's rows are drawn over.
  if (!shell_had_screen && editor.rows_down() > 0) output_.raw(cursor_up(editor.rows_down()));
  // The attributes may have been reset meanwhile: the colour comes first, so that the erase
  // leaves the game's black.
  output_.forget_colour();
  set_colour(row_pieces_.empty() ? colour : row_pieces_.front().colour);
  output_.raw("\r");
  output_.raw(kAnsiEraseBelow);
  if (row_start_column_ > 1) output_.raw(cursor_column(row_start_column_));
  draw_row_pieces();
  editor.redraw();
  echo(editor, colour);
}

void EditingTerminal::draw_row_pieces() {
  for (const Piece& piece : row_pieces_) {
    set_colour(piece.colour);
    output_.write(piece.text, piece.colour);
  }
}

void EditingTerminal::warn_if_window_too_small() {
  const bool short_at_start = std::exchange(short_at_start_, false);
  const std::optional<WindowSize> size = screen_->window_size();
  if (size == window_ && !short_at_start) return;
  window_ = size;
  if (!size.has_value()) return;
  if (const std::optional<std::string> warning = window_warning(*size)) warn_above_prompt(*warning);
}

void EditingTerminal::warn_above_prompt(const std::string& warning) {
  if (row_start_column_ != 1) return;  // the row holds more than the Console drew on it
  output_.raw("\r");
  output_.raw(kAnsiEraseRow);
  set_colour(kWarningColour);
  output_.write(warning, kWarningColour);
  output_.line_feed();
  draw_row_pieces();
}

EchoingLineInput::EchoingLineInput(std::unique_ptr<KeySource> keys,
                                   std::unique_ptr<TerminalScreen> echo)
    : keys_(std::move(keys)), echo_(std::move(echo)) {}

std::optional<std::string> EchoingLineInput::read_line(size_t max_chars) {
  if (ended_) return std::nullopt;
  echo_->row_open(true);  // the prompt stands on the row
  keys_->line_begins();
  LineEditor editor(max_chars, 1, {&history_, LineEditor::Echo::kStream});
  for (;;) {
    // A stream keeps what it was given: nothing to draw again after a continue.
    const Step step =
        feed_next_key(*keys_, editor, LineEditor::kEscapeWaitMs, [](bool /*shell_had_screen*/) {});
    // Each key at once, so that the stream's reader shows it as it is typed.
    const std::string echo = editor.take_echo();
    if (!echo.empty()) echo_->write(echo);
    if (step == Step::kLineEnded) {
      history_.add(editor.text());
      return editor.text();  // the back end ends the row
    }
    if (step == Step::kInputEnded) {
      ended_ = true;
      return std::nullopt;
    }
  }
}

}  // namespace marrowen
