/*
 * Passes each drawing call to the screen first and then to the transcript's row writer, so that
 * both hold the same rows and cursor.
 */
#include "console/transcript_terminal.h"

#include "console/text_width.h"

namespace marrowen {

void TranscriptTerminal::write(std::string_view text, int colour) {
  screen_->write(text, colour);
  rows_.write(text, colour);
}

void TranscriptTerminal::write_measured(std::string_view text, int colour, int columns) {
  screen_->write_measured(text, colour, columns);
  rows_.write_measured(text, colour, columns);
}

void TranscriptTerminal::line_feed() {
  screen_->line_feed();
  rows_.line_feed();
}

void TranscriptTerminal::clear() {
  screen_->clear();
  rows_.clear();
}

void TranscriptTerminal::move_to(int row, int column) {
  screen_->move_to(row, column);
  rows_.move_to(row, column);
}

std::optional<std::string> TranscriptTerminal::read_line(size_t max_chars, int column, int colour) {
  // Sent before the read, which may wait for as long as the player likes.
  rows_.write_out_and_send(false);
  std::optional<std::string> line = screen_->read_line(max_chars, column, colour);
  // A screen that echoed the line itself gets no write of it; the transcript needs it written.
  if (line && screen_->echoes_input()) {
    // Wraps as the screen does: five letters typed at column 78 put three on this row and two on
    // the next. Without an echo by the screen, the Console's own writes reach both.
    lay_out_wrapped(
        *line, rows_.cursor_column(),
        [&](std::string_view part, int columns) { rows_.write_measured(part, colour, columns); },
        [&] { rows_.line_feed(); });
  }
  return line;
}

void TranscriptTerminal::flush() {
  screen_->flush();
  rows_.write_out_and_send(false);
}

}  // namespace marrowen
