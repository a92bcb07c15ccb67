#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console/editing_terminal.h"
#include "console/numbers.h"
#include "console/text_width.h"

namespace marrowen {

std::string_view first_field_view(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
  line.remove_prefix(i);
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    return line.substr(0, line.find('"'));
  }
  return line.substr(0, line.find(','));
}

std::string first_field(std::string_view line) { return std::string(first_field_view(line)); }

Console::Console(Terminal& terminal, Clock& clock, RandomSource& random)
    : terminal_(terminal), clock_(clock), random_(random) {}

void Console::clear_screen() {
  terminal_.clear();
  row_ = 1;
  column_ = 1;
}

void Console::put(std::string_view text, bool draw) {
  const ColumnFit fit = fit_columns(text, kScreenWidth - column_ + 1);
  if (fit.bytes == text.size()) {  // the common case: the text fits on the row
    if (draw) {
      write_on_row(text, fit.columns);
    } else {
      column_ += fit.columns;
    }
    return;
  }
  column_ = lay_out_wrapped(
      text, column_,
      [&](std::string_view part, int columns) {
        if (draw) terminal_.write_measured(part, colour_, columns);
      },
      [&] {
        if (draw) terminal_.line_feed();
        ++row_;
      });
}

void Console::print_text(std::string_view text) {
  const ColumnFit fit = fit_columns(text, kScreenWidth - column_ + 1);
  if (fit.bytes == text.size()) {  // the common case: the piece fits on the row
    write_on_row(text, fit.columns);
    return;
  }
  print_crossing_piece(text);
}

void Console::print_crossing_piece(std::string_view text) {
  // A piece that would cross column 80 but fits on a line starts a new line.
  if (text_columns(text) <= kScreenWidth) end_line();
  put(text, true);
}

void Console::write_on_row(std::string_view text, int columns) {
  if (!text.empty()) terminal_.write_measured(text, colour_, columns);
  column_ += columns;
}

void Console::print_number(double x, int digits) {
  char text[kNumberTextSize];
  const size_t length = format_number(text, x, digits);
  text[length] = ' ';
  // A number's text is ASCII: as many columns as bytes.
  const std::string_view piece(text, length + 1);
  const int columns = static_cast<int>(piece.size());
  if (column_ + columns - 1 <= kScreenWidth) {
    write_on_row(piece, columns);
  } else {
    print_crossing_piece(piece);
  }
}

void Console::print_blanks(int n) {
  static constexpr std::string_view kBlanks = "                                        ";
  while (n > 0) {
    const size_t step = std::min(static_cast<size_t>(n), kBlanks.size());
    put(kBlanks.substr(0, step), true);
    n -= static_cast<int>(step);
  }
}

void Console::end_line() {
  terminal_.line_feed();
  ++row_;
  column_ = 1;
}

void Console::locate(int row, int column) {
  row_ = std::max(row, 1);
  column_ = std::clamp(column, 1, kScreenWidth);
  terminal_.move_to(row_, column_);
}

void Console::show_prompt(std::string_view prompt, bool question_mark) {
  put(prompt, true);
  if (question_mark) put("? ", true);
}

std::string_view Console::take_typed_line(std::string_view line) {
  put(line, true);
  end_line();
  return first_field_view(line);
}

std::string Console::read_line(std::string_view prompt, bool question_mark) {
  show_prompt(prompt, question_mark);
  // The back end writes out what is drawn before it waits for the line.
  const std::optional<std::string> line = terminal_.read_line(kMaxLineLength, column_, colour_);
  if (!line) throw EndOfInput();
  // A back end that echoed the line itself has moved the cursor over it; the model follows.
  put(*line, !terminal_.echoes_input());
  end_line();
  return first_field(*line);
}

std::string Console::window_warning() const {
  const std::optional<WindowSize> size = terminal_.window_size();
  if (!size) return {};
  return marrowen::window_warning(*size).value_or(std::string());
}

void Console::pause() {
  if (!pauses_) return;
  terminal_.flush();
  constexpr double kPauseSeconds = 1.7;
  constexpr double kMidnightSlack = 100;
  double pause_start = clock_.seconds_since_midnight();
  for (;;) {
    const double now = clock_.seconds_since_midnight();
    if (now < pause_start - kMidnightSlack) {
      pause_start = now;
      set_colour(4);
      print_text("Timing Error! Game continues.");
      end_line();
      terminal_.flush();
      continue;
    }
    const double deadline = pause_start + kPauseSeconds;
    if (now >= deadline) return;
    // One sleep to the deadline; the time of day is read again on waking, so midnight passing
    // during the sleep is noticed then.
    clock_.sleep_for(deadline - now);
  }
}

}  // namespace marrowen
