#include "posix/ansi_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "console/ansi_stream.h"
#include "console/line_editor.h"
#include "console/line_source.h"
#include "posix/key_reader.h"
#include "posix/tty_session.h"

namespace marrowen {

namespace {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kWarningColour = 12;
// Output is written out at the latest when this much has gathered.
constexpr size_t kOutputLimit = 1 << 16;

class AnsiTerminal : public Terminal {
 public:
  AnsiTerminal(int in_fd, int out_fd, bool colour);
  ~AnsiTerminal() override;
  AnsiTerminal(const AnsiTerminal&) = delete;
  AnsiTerminal& operator=(const AnsiTerminal&) = delete;

  void write(std::string_view text, int colour) override;
  void line_feed() override;
  void clear() override;
  void move_to(int row, int column) override;
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return session_.raw(); }
  void flush() override;

 private:
  void set_colour(int colour);
  std::optional<std::string> edit_line(size_t max_chars, int column, int colour);
  // Draws the prompt's row and the line again after a continue: on the shell's fresh row when
  // the shell had the screen, over the rows of the input otherwise.
  void redraw(LineEditor& editor, int colour);
  // What the Console drew on the current row, again.
  void draw_row_pieces();
  // A row of its own for `warning` above the prompt's row, which moves down one row.
  void warn_above_prompt(const std::string& warning);

  int out_fd_;
  TtySession session_;
  AnsiStream output_;
  bool row_started_ = false;

  // What the Console drew on the current row (since the row began, or since a locate to
  // `row_start_column_`), to draw it again after a stop.
  struct Piece {
    int colour;
    std::string text;
  };
  std::vector<Piece> row_pieces_;
  int row_start_column_ = 1;
  LineHistory history_;
  // A window too short for the title screen scrolls the warning under the title away: it is
  // said again before the first prompt.
  bool short_at_start_ = false;

  // Line input when the input is no terminal.
  std::FILE* in_file_ = nullptr;
  bool owns_in_file_ = false;
  std::unique_ptr<StreamLineSource> lines_;

  KeyReader keys_;
  bool input_ended_ = false;
};

AnsiTerminal::AnsiTerminal(int in_fd, int out_fd, bool colour)
    : out_fd_(out_fd),
      session_(in_fd, out_fd, {reads_keys_itself(in_fd, out_fd), colour, "\r\n"}),
      output_(colour),
      keys_(in_fd) {
  winsize size{};
  short_at_start_ =
      ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_row < kScreenRows;
  if (!session_.raw()) {
    if (in_fd == STDIN_FILENO) {
      in_file_ = stdin;
    } else {
      const int copy = dup(in_fd);
      in_file_ = copy >= 0 ? fdopen(copy, "r") : nullptr;
      if (in_file_ == nullptr && copy >= 0) close(copy);
      owns_in_file_ = in_file_ != nullptr;
    }
    if (in_file_ != nullptr) lines_ = std::make_unique<StreamLineSource>(in_file_);
  }
}

AnsiTerminal::~AnsiTerminal() {
  // The shell's prompt goes on a fresh row.
  if (row_started_) output_.line_feed();
  flush();
  if (owns_in_file_) std::fclose(in_file_);
  // session_ goes last: it resets the attributes and restores the terminal's modes.
}

void AnsiTerminal::set_colour(int colour) {
  if (TtySession::attributes_lost()) output_.forget_colour();
  output_.set_colour(colour);
}

void AnsiTerminal::write(std::string_view text, int colour) {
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

void AnsiTerminal::line_feed() {
  output_.line_feed();
  row_started_ = false;
  row_pieces_.clear();
  row_start_column_ = 1;
}

void AnsiTerminal::clear() {
  output_.clear();
  row_started_ = false;
  row_pieces_.clear();
  row_start_column_ = 1;
}

void AnsiTerminal::move_to(int row, int column) {
  row_pieces_.clear();
  row_start_column_ = column;
  output_.move_to(row, column);
  row_started_ = true;
}

void AnsiTerminal::flush() {
  const std::string& bytes = output_.bytes();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out_fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{out_fd_, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      break;  // the screen is gone; what it did not take is lost with it
    }
  }
  output_.clear_bytes();
  TtySession::set_row_open(row_started_);
}

std::optional<std::string> AnsiTerminal::read_line(size_t max_chars, int column, int colour) {
  if (TtySession::window_changed() || std::exchange(short_at_start_, false)) {
    if (const auto warning = window_warning(out_fd_)) warn_above_prompt(*warning);
  }
  flush();
  if (session_.raw()) return edit_line(max_chars, column, colour);
  if (lines_ == nullptr) return std::nullopt;
  return lines_->read_line(max_chars);
}

std::optional<std::string> AnsiTerminal::edit_line(size_t max_chars, int column, int colour) {
  if (input_ended_) return std::nullopt;
  LineEditor editor(max_chars, column, &history_);
  TtySession::continued();  // a stop before the prompt was drawn needs no redraw
  TtySession::shell_had_screen();
  for (;;) {
    bool continued = false;
    const LineEditor::Step step = keys_.feed(editor, continued);
    if (continued) redraw(editor, colour);
    const std::string echo = editor.take_echo();
    if (!echo.empty()) {
      set_colour(colour);
      output_.raw(echo);
    }
    // A burst of keys (a paste) is shown at once.
    if (!keys_.typed_ahead() || step != LineEditor::Step::kReading) flush();
    if (step == LineEditor::Step::kLineEnded) {
      row_started_ = true;  // the Console ends the row
      history_.add(editor.text());
      return editor.text();
    }
    if (step == LineEditor::Step::kInputEnded) {
      input_ended_ = true;
      return std::nullopt;
    }
  }
}

void AnsiTerminal::redraw(LineEditor& editor, int colour) {
  // After Ctrl-Z the shell left the cursor on a row of its own and the game's rows above stay as
  // they are; after a continue alone the input's rows are drawn over.
  if (!TtySession::shell_had_screen() && editor.rows_down() > 0) {
    output_.raw(cursor_up(editor.rows_down()));
  }
  // The attributes were reset meanwhile: the colour comes first, so that the erase leaves the
  // game's black.
  TtySession::attributes_lost();  // taken care of here
  output_.forget_colour();
  set_colour(row_pieces_.empty() ? colour : row_pieces_.front().colour);
  output_.raw("\r");
  output_.raw(kAnsiEraseBelow);
  if (row_start_column_ > 1) output_.raw(cursor_column(row_start_column_));
  draw_row_pieces();
  editor.redraw();
  std::string echo = editor.take_echo();
  if (!echo.empty()) {
    set_colour(colour);
    output_.raw(echo);
  }
}

void AnsiTerminal::draw_row_pieces() {
  for (const Piece& piece : row_pieces_) {
    set_colour(piece.colour);
    output_.write(piece.text, piece.colour);
  }
}

void AnsiTerminal::warn_above_prompt(const std::string& warning) {
  if (row_start_column_ != 1) return;  // the row holds more than the Console drew on it
  output_.raw("\r");
  output_.raw(kAnsiEraseRow);
  set_colour(kWarningColour);
  output_.write(warning, kWarningColour);
  output_.line_feed();
  draw_row_pieces();
}

}  // namespace

std::optional<std::string> window_warning(int out_fd) {
  winsize size{};
  if (ioctl(out_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  if (size.ws_col >= kScreenColumns && size.ws_row >= kScreenRows) return std::nullopt;
  // Short, so that it reads whole on a narrow window too.
  return "The game needs " + std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
         "; this window is " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) +
         ".";
}

std::unique_ptr<Terminal> make_ansi_terminal(int in_fd, int out_fd, bool colour) {
  return std::make_unique<AnsiTerminal>(in_fd, out_fd, colour);
}

}  // namespace marrowen
