#include "console/page_buffer.h"

#include <algorithm>
#include <limits>

#include "console/text_width.h"

namespace marrowen {

namespace {

// Byte offset in `text` where column `column` (from 0) starts, for a column inside the text.
// A wide character that straddles it is replaced by two blanks, so that the column is a
// character's start.
size_t split_at_column(std::string& text, int column) {
  const ColumnFit fit = fit_columns(text, column);
  if (fit.columns == column) return fit.bytes;
  size_t end = fit.bytes;
  next_utf8_char(text, end);
  text.replace(fit.bytes, end - fit.bytes, "  ");
  return fit.bytes + 1;
}

}  // namespace

PageBuffer::Row& PageBuffer::add_rows_up_to(int number) {
  while (last_row() < number) {
    if (held_ == rows_.size()) {
      // No spare row: a new one goes in where the ring wraps, behind the last held row.
      rows_.emplace(rows_.begin() + static_cast<long>(head_));
      if (held_ > 0) ++head_;
    } else {
      Row& spare = rows_[slot(last_row() + 1)];
      spare.text.clear();
      spare.colours.clear();
      spare.columns = 0;
    }
    ++held_;
  }
  return rows_[slot(number)];
}

void PageBuffer::write(std::string_view text, int colour) {
  write_measured(text, colour, fit_columns(text, std::numeric_limits<int>::max()).columns);
}

void PageBuffer::write_measured(std::string_view text, int colour, int width) {
  if (cursor_row_ >= first_row_) {
    Row& row = row_for_writing(cursor_row_);
    const int column = cursor_column_ - 1;
    if (column >= row.columns) {
      // At the end of the row, the common case: append, with blanks up to the column.
      if (column > row.columns) row.text.append(static_cast<size_t>(column - row.columns), ' ');
      row.text.append(text);
      row.columns = column + width;
      if (keep_colours_)
        row.colours.resize(static_cast<size_t>(row.columns), static_cast<uint8_t>(colour));
    } else {
      overwrite(row, column, text, width);
      if (keep_colours_) {
        std::fill_n(row.colours.begin() + column, width, static_cast<uint8_t>(colour));
      }
    }
  }
  cursor_column_ += width;
}

void PageBuffer::overwrite(Row& row, int column, std::string_view text, int width) const {
  const size_t from = split_at_column(row.text, column);
  const size_t to =
      column + width >= row.columns ? row.text.size() : split_at_column(row.text, column + width);
  row.text.replace(from, to - from, text);
  row.columns = std::max(row.columns, column + width);
  if (keep_colours_) row.colours.resize(static_cast<size_t>(row.columns));
}

void PageBuffer::line_feed() {
  ++cursor_row_;
  cursor_column_ = 1;
  if (cursor_row_ >= first_row_) row_for_writing(cursor_row_);
}

void PageBuffer::move_to(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

void PageBuffer::clear() {
  held_ = 0;
  first_row_ = 1;
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void PageBuffer::drop_rows_before(int number) {
  const int count = std::clamp(number - first_row_, 0, static_cast<int>(held_));
  if (count == 0) return;
  // The dropped rows become spare, to be used again.
  head_ = slot(first_row_ + count);
  held_ -= static_cast<size_t>(count);
  first_row_ += count;
}

}  // namespace marrowen
