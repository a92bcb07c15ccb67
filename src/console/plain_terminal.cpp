#include "console/plain_terminal.h"

#include <algorithm>

namespace marrowen {

namespace {
// Gathered output is sent at the latest when this much has gathered.
constexpr size_t kOutputBlock = 1 << 16;
}  // namespace

PlainRowWriter::~PlainRowWriter() {
  write_out(true);
  send();
}

void PlainRowWriter::write_out(bool finish_last_row) {
  const int cursor = page_.cursor_row();
  const int last = page_.last_row();
  for (int r = std::max(written_row_, page_.first_row()); r <= last; ++r) {
    const std::string& text = page_.row(r).text;
    const bool complete = r < cursor || (finish_last_row && r == cursor);
    const bool is_cursor_row = r == cursor;
    if (!complete && !is_cursor_row) break;  // rows below the cursor (after a locate) wait
    if (written_bytes_ < text.size()) output_.append(text, written_bytes_);
    if (complete) {
      if (!(finish_last_row && r == cursor && text.empty() && written_bytes_ == 0 && r == last)) {
        output_ += '\n';
      }
      written_row_ = r + 1;
      written_bytes_ = 0;
    } else {
      written_bytes_ = text.size();
      break;
    }
  }
  page_.drop_rows_before(std::min(written_row_, page_.cursor_row()));
  if (output_.size() >= kOutputBlock) send();
}

void PlainRowWriter::send() {
  if (output_.empty()) return;
  sink_->write(output_);
  output_.clear();
}

void PlainRowWriter::clear() {
  const bool row_started = page_.cursor_column() > 1;
  write_out(row_started);
  page_.clear();
  written_row_ = 1;
  written_bytes_ = 0;
}

void PlainTerminal::flush() {
  rows_.write_out(false);
  rows_.send();
}

std::optional<std::string> PlainTerminal::read_line(size_t max_chars, int, int) {
  rows_.write_out(false);
  input_->prompt_row_open(rows_.cursor_column() > 1);
  if (!input_->line_waiting()) rows_.send();
  if (rows_.failure()) return std::nullopt;
  return input_->read_line(max_chars);
}

}  // namespace marrowen
