#include "console/plain_terminal.h"

namespace marrowen {

PlainTerminal::~PlainTerminal() { finish(); }

void PlainTerminal::write_out(bool finish_last_row) {
  const int cursor = page_.cursor_row();
  const int last = page_.last_row();
  for (int r = std::max(written_row_, page_.first_row()); r <= last; ++r) {
    const std::string& text = page_.row(r).text;
    const bool complete = r < cursor || (finish_last_row && r == cursor);
    const bool is_cursor_row = r == cursor;
    if (!complete && !is_cursor_row) break;  // rows below the cursor (after a locate) wait
    if (written_bytes_ < text.size()) {
      std::fwrite(text.data() + written_bytes_, 1, text.size() - written_bytes_, out_);
    }
    if (complete) {
      if (!(finish_last_row && r == cursor && text.empty() && written_bytes_ == 0 && r == last)) {
        std::fputc('\n', out_);
      }
      written_row_ = r + 1;
      written_bytes_ = 0;
    } else {
      written_bytes_ = text.size();
      break;
    }
  }
  page_.drop_rows_before(std::min(written_row_, page_.cursor_row()));
  std::fflush(out_);
}

void PlainTerminal::flush() { write_out(false); }

void PlainTerminal::finish() { write_out(true); }

void PlainTerminal::clear() {
  // What was on the screen stays in the transcript; an unfinished row is ended.
  const bool row_started = page_.cursor_column() > 1;
  write_out(row_started);
  page_.clear();
  written_row_ = 1;
  written_bytes_ = 0;
}

std::optional<std::string> PlainTerminal::read_line(size_t max_chars, int, int) {
  flush();
  return input_->read_line(max_chars);
}

}  // namespace marrowen
