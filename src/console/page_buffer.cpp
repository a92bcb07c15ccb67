/*
 * Draws text at a cursor into rows that share one string, each row known by its start byte and its
 * width in columns. Text at the end of the last row is appended by the header's inline path; the
 * rest comes through write_anywhere(), which pads a short row or overwrites columns in place.
 * Every change of a row's length shifts the starts of the rows below, so offsets, widths and
 * colours stay in step.
 */
#include "console/page_buffer.h"

#include <algorithm>
#include <limits>

#include "console/text_width.h"

namespace marrowen {

void PageBuffer::add_rows_up_to(int number) {
  while (last_row() < number) add_row();
}

void PageBuffer::write(std::string_view text, int colour) {
  write_measured(text, colour, fit_columns(text, std::numeric_limits<int>::max()).columns);
}

// A row above first_row_ has been dropped, so text for it is not stored, yet the cursor still
// advances by `width`.
void PageBuffer::write_anywhere(std::string_view text, int colour, int width) {
  if (cursor_row_ >= first_row_) {
    add_rows_up_to(cursor_row_);
    const size_t at = index(cursor_row_);
    const int column = cursor_column_ - 1;
    const int columns = rows_[at].columns;
    if (column >= columns) {
      // Past the end of the row: blanks up to the column, then the text.
      const size_t end = row_end(at) - rows_[at].start;
      // With 3 columns drawn and the cursor at column 6, `column` is 5 and two blanks fill the
      // gap; they take the new text's colour.
      const std::string blanks(static_cast<size_t>(column - columns), ' ');
      replace_in_row(at, end, end, blanks);
      replace_in_row(at, end + blanks.size(), end + blanks.size(), text);
      rows_[at].columns = column + width;
      if (keep_colours_) {
        colours_[at].resize(static_cast<size_t>(rows_[at].columns), static_cast<uint8_t>(colour));
      }
    } else {
      overwrite(at, column, text, width);
      if (keep_colours_) {
        std::fill_n(colours_[at].begin() + column, width, static_cast<uint8_t>(colour));
      }
    }
  }
  cursor_column_ += width;
}

void PageBuffer::replace_in_row(size_t index, size_t from, size_t to, std::string_view text) {
  text_.replace(rows_[index].start + from, to - from, text);
  // The rows below move with the bytes.
  const size_t removed = to - from;
  for (size_t i = index + 1; i < held(); ++i)
    rows_[i].start = rows_[i].start - removed + text.size();
}

size_t PageBuffer::split_at_column(size_t index, int column) {
  const std::string_view text = row(first_row_ + static_cast<int>(index)).text;
  const ColumnFit fit = fit_columns(text, column);
  if (fit.columns == column) return fit.bytes;
  size_t end = fit.bytes;
  // The fit stopped one column short, before a wide character; two blanks keep the row's width,
  // and the column asked for starts at the second.
  next_utf8_char(text, end);
  replace_in_row(index, fit.bytes, end, "  ");
  return fit.bytes + 1;
}

void PageBuffer::overwrite(size_t index, int column, std::string_view text, int width) {
  const size_t from = split_at_column(index, column);
  RowPlace& place = rows_[index];
  // Worked out after the left split, which may have changed the row's byte length.
  const size_t to = column + width >= place.columns ? row_end(index) - place.start
                                                    : split_at_column(index, column + width);
  replace_in_row(index, from, to, text);
  place.columns = std::max(place.columns, column + width);
  if (keep_colours_) colours_[index].resize(static_cast<size_t>(place.columns));
}

void PageBuffer::clear() {
  text_.clear();
  rows_.clear();
  colours_.clear();
  first_row_ = 1;
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void PageBuffer::drop_rows_before(int number) {
  const size_t count =
      static_cast<size_t>(std::clamp(number - first_row_, 0, static_cast<int>(held())));
  if (count == 0) return;
  // The text of the rows kept moves to the front; the memory of the dropped ones stays for the
  // rows to come.
  const size_t dropped_bytes = count < held() ? rows_[count].start : text_.size();
  text_.erase(0, dropped_bytes);
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(count));
  // Starts count from the front of text_, so they move back by the bytes erased there.
  for (RowPlace& place : rows_) place.start -= dropped_bytes;
  if (keep_colours_) colours_.erase(colours_.begin(), colours_.begin() + static_cast<long>(count));
  first_row_ += static_cast<int>(count);
}

}  // namespace marrowen
