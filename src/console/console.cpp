#include "console/console.h"

#include <algorithm>

#include "console/numbers.h"

namespace marrowen {

size_t display_width(std::string_view text) {
  size_t width = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

size_t byte_offset_of_column(std::string_view text, size_t columns) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == columns) return i;
      ++seen;
    }
  }
  return text.size();
}

std::string first_field(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
  line.remove_prefix(i);
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    return std::string(line.substr(0, line.find('"')));
  }
  return std::string(line.substr(0, line.find(',')));
}

Console::Console(Terminal& terminal, Clock& clock, RandomSource& random)
    : terminal_(terminal), clock_(clock), random_(random) {}

void Console::clear_screen() {
  terminal_.clear();
  row_ = 1;
  column_ = 1;
}

void Console::put(std::string_view text) {
  while (!text.empty()) {
    if (column_ > kScreenWidth) {
      terminal_.line_feed();
      ++row_;
      column_ = 1;
    }
    const int columns_left = kScreenWidth - column_ + 1;  // at least 1 here
    const size_t cut = byte_offset_of_column(text, static_cast<size_t>(columns_left));
    const std::string_view part = text.substr(0, cut);
    terminal_.write(part, colour_);
    column_ += static_cast<int>(display_width(part));
    text.remove_prefix(cut);
  }
}

void Console::advance(size_t width) {
  while (width > 0) {
    if (column_ > kScreenWidth) {
      ++row_;
      column_ = 1;
    }
    const size_t step = std::min(width, static_cast<size_t>(kScreenWidth - column_ + 1));
    column_ += static_cast<int>(step);
    width -= step;
  }
}

void Console::print_text(std::string_view text) {
  const size_t n = display_width(text);
  if (n <= kScreenWidth && column_ + static_cast<int>(n) - 1 > kScreenWidth) end_line();
  put(text);
}

void Console::print_number(double x, int digits) { print_text(number_text(x, digits) + " "); }

void Console::print_blanks(int n) {
  if (n > 0) put(std::string(static_cast<size_t>(n), ' '));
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

std::string Console::read_line(std::string_view prompt, bool question_mark) {
  put(prompt);
  if (question_mark) put("? ");
  terminal_.flush();
  const std::optional<std::string> line = terminal_.read_line(kMaxLineLength, column_, colour_);
  if (!line) throw EndOfInput();
  if (terminal_.echoes_input()) {
    advance(display_width(*line));
  } else {
    put(*line);
  }
  end_line();
  return first_field(*line);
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
    if (now >= pause_start + kPauseSeconds) return;
    clock_.nap();
  }
}

}  // namespace marrowen
