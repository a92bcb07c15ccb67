#include "console/plain_terminal.h"

#include <algorithm>

namespace marrowen {

namespace {
// Gathered output is sent at the latest when this much has gathered.
constexpr size_t kOutputBlock = 1 << 16;
}  // namespace

PlainRowWriter::~PlainRowWriter() { write_out_and_send(true); }

PlainRowWriter::FinishedRows PlainRowWriter::take_finished_rows(bool finish_last_row) {
  FinishedRows rows;
  const int cursor = page_.cursor_row();
  // The rows above the cursor's are finished; rows below it (after a locate) wait.
  const int first = std::max(written_row_, page_.first_row());
  const int last = std::min(cursor, page_.last_row());
  if (first > last) return rows;
  // The first of them may have been written out in part already.
  const std::string_view text = page_.rows_text(first, last);
  rows.text = text.substr(std::min(written_bytes_, page_.row(first).text.size()));
  const std::string_view last_text = page_.row(last).text;
  if (last < cursor || finish_last_row) {
    // An empty row the cursor has only just reached at the end gets no LF of its own.
    const bool nothing_on_last_row = last == cursor && last_text.empty() &&
                                     (last != first || written_bytes_ == 0) &&
                                     last == page_.last_row();
    rows.line_feed = !nothing_on_last_row;
    written_row_ = last + 1;
    written_bytes_ = 0;
  } else {
    written_row_ = last;
    written_bytes_ = last_text.size();
  }
  return rows;
}

void PlainRowWriter::drop_written_rows() {
  page_.drop_rows_before(std::min(written_row_, page_.cursor_row()));
}

void PlainRowWriter::write_out(bool finish_last_row) {
  const FinishedRows rows = take_finished_rows(finish_last_row);
  output_.append(rows.text);
  if (rows.line_feed) output_ += '\n';
  drop_written_rows();
  if (output_.size() >= kOutputBlock) send();
}

void PlainRowWriter::write_out_and_send(bool finish_last_row) {
  const FinishedRows rows = take_finished_rows(finish_last_row);
  if (output_.empty() && !rows.line_feed) {
    // Nothing else has gathered: the rows go to the sink straight from the page.
    if (!rows.text.empty()) sink_->write(rows.text);
  } else {
    output_.append(rows.text);
    if (rows.line_feed) output_ += '\n';
    send();
  }
  drop_written_rows();
}

void PlainRowWriter::discard_drawn() {
  take_finished_rows(false);
  output_.clear();
  drop_written_rows();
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
  // Page rows number from 1 again; a stale position would skip new rows.
  written_row_ = 1;
  written_bytes_ = 0;
}

void PlainTerminal::flush() { rows_.write_out_and_send(false); }

std::optional<std::string> PlainTerminal::read_line(size_t max_chars, int, int) {
  rows_.write_out(false);
  input_->prompt_row_open(rows_.cursor_column() > 1);
  if (!input_->line_waiting()) rows_.send();
  if (rows_.failure()) return std::nullopt;
  return input_->read_line(max_chars);
}

}  // namespace marrowen
