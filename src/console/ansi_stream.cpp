#include "console/ansi_stream.h"

#include <array>

namespace marrowen {

namespace {

// Game colours 0..15 as SGR foreground codes.
constexpr std::array<int, 16> kForeground = {30, 34, 32, 36, 31, 35, 33, 37,
                                             90, 94, 92, 96, 91, 95, 93, 97};

// The game's screen is black, as it was drawn: every colour carries the black background, so
// that the text reads the same on a terminal with a light theme.
constexpr std::string_view kBlackBackground = ";40m";

}  // namespace

std::string colour_sequence(int colour) {
  if (colour < 0 || colour > 31) return {};
  std::string sequence = colour >= 16 ? "\x1b[0;5;" : "\x1b[0;";
  sequence += std::to_string(kForeground[static_cast<size_t>(colour % 16)]);
  sequence += kBlackBackground;
  return sequence;
}

std::string cursor_position(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string cursor_column(int column) { return "\x1b[" + std::to_string(column) + 'G'; }

std::string cursor_up(int rows) { return "\x1b[" + std::to_string(rows) + 'A'; }

void AnsiStream::set_colour(int colour) {
  if (!colour_ || colour == shown_colour_) return;
  bytes_ += colour_sequence(colour);
  shown_colour_ = colour;
}

void AnsiStream::write(std::string_view text, int colour) {
  if (text.empty()) return;
  set_colour(colour);
  bytes_ += text;
}

void AnsiStream::clear() {
  // A clear fills the screen with the background set; before the first colour that is the
  // terminal's own.
  if (colour_ && shown_colour_ < 0) bytes_ += "\x1b[0;40m";
  bytes_ += "\x1b[H\x1b[2J";
}

void AnsiStream::reset_attributes() {
  if (!colour_) return;
  bytes_ += kAnsiResetAttributes;
  shown_colour_ = -1;
}

}  // namespace marrowen
