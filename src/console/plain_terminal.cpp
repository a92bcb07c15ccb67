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
  // The rows above the cursor's are finished; rows below it (after a locate) wait.
  const int first = std::max(written_row_, page_.first_row());
  const int last = std::min(cursor, page_.last_row());
  if (first <= last) {
    const std::string_view text = page_.rows_text(first, last);
    // The first of them may have been written out in part already.
    output_.append(text.substr(std::min(written_bytes_, page_.row(first).text.size())));
    const std::string_view last_text = page_.row(last).text;
    if (last < cursor || finish_last_row) {
      // An empty row the cursor has only just reached at the end gets no LF of its own.
      const bool nothing_on_last_row = last == cursor && last_text.empty() &&
                                       (last != first || written_bytes_ == 0) &&
                                       last == page_.last_row();
      if (!nothing_on_last_row) output_ += '\n';
      written_row_ = last + 1;
      written_bytes_ = 0;
    } else {
      written_row_ = last;
      written_bytes_ = last_text.size();
    }
  }
  page_.drop_rows_before(std::min(written_row_, cursor));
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
