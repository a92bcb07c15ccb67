#include "console/page_buffer.h"

#include <algorithm>

#include "console/terminal.h"

namespace marrowen {

PageBuffer::Row& PageBuffer::row_for_writing(int number) {
  while (last_row() < number) rows_.emplace_back();
  return rows_[static_cast<size_t>(number - first_row_)];
}

void PageBuffer::write(std::string_view text, int colour) {
  const size_t width = display_width(text);
  if (cursor_row_ >= first_row_) {
    Row& row = row_for_writing(cursor_row_);
    const size_t column = static_cast<size_t>(cursor_column_ - 1);
    const size_t have = row.colours.size();
    if (have < column) {
      row.text.append(column - have, ' ');
      row.colours.resize(column, static_cast<uint8_t>(colour));
    }
    const size_t from = byte_offset_of_column(row.text, column);
    const size_t to = byte_offset_of_column(row.text, column + width);
    row.text.replace(from, to - from, text);
    if (row.colours.size() < column + width) row.colours.resize(column + width);
    std::fill_n(row.colours.begin() + static_cast<long>(column), width,
                static_cast<uint8_t>(colour));
  }
  cursor_column_ += static_cast<int>(width);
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
  rows_.clear();
  first_row_ = 1;
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void PageBuffer::drop_rows_before(int number) {
  const int count = std::clamp(number - first_row_, 0, static_cast<int>(rows_.size()));
  rows_.erase(rows_.begin(), rows_.begin() + count);
  first_row_ += count;
}

}  // namespace marrowen
