// The rows drawn since the last clear: what an 80-column screen would show, with a colour for
// each column when colours are kept. Positions are display columns (a wide character takes two).
// The rows held are kept as one text, each row ended by LF but the last, so that a piece
// appended to the row being written is one append, and the rows written out are one span of
// bytes. Rows that have been written out may be dropped to keep memory bounded; their memory is
// kept for the rows that follow, so a long game draws its rows without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace marrowen {

class PageBuffer {
 public:
  struct Row {
    std::string_view text;             // UTF-8
    std::span<const uint8_t> colours;  // one per column; empty when colours are not kept
    int columns = 0;                   // display columns of the text
  };

  // The plain back end writes text only and keeps no colours.
  explicit PageBuffer(bool keep_colours = true) : keep_colours_(keep_colours) {}

  void write(std::string_view text, int colour);
  // write() of text that takes `width` display columns.
  void write_measured(std::string_view text, int colour, int width) {
    if (at_end_of_last_row()) {
      append_to_last_row(text, colour, width);
    } else {
      write_anywhere(text, colour, width);
    }
  }
  void line_feed() {
    ++cursor_row_;
    cursor_column_ = 1;
    if (cursor_row_ == last_row() + 1 && held() > 0) {
      add_row();  // the common case: on from the last row
    } else if (cursor_row_ >= first_row_) {
      add_rows_up_to(cursor_row_);
    }
  }
  void move_to(int row, int column) {
    cursor_row_ = row;
    cursor_column_ = column;
  }
  void clear();

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  // Rows first_row() .. last_row() are still held.
  int first_row() const { return first_row_; }
  int last_row() const { return first_row_ + static_cast<int>(held()) - 1; }
  Row row(int number) const {
    const size_t at = index(number);
    Row row;
    row.text = std::string_view(text_).substr(rows_[at].start, row_end(at) - rows_[at].start);
    if (keep_colours_) row.colours = colours_[at];
    row.columns = rows_[at].columns;
    return row;
  }
  // The text of rows `first` .. `last` (held rows, first <= last), with the LF that ends each
  // row but the last.
  std::string_view rows_text(int first, int last) const {
    const size_t from = rows_[index(first)].start;
    return std::string_view(text_).substr(from, row_end(index(last)) - from);
  }

  // Drops the rows above `number` (they have been written out).
  void drop_rows_before(int number);

 private:
  // Where a row held starts in text_, and the display columns it takes.
  struct RowPlace {
    size_t start = 0;
    int columns = 0;
  };

  size_t held() const { return rows_.size(); }
  // Where row `number` is kept in rows_ and colours_.
  size_t index(int number) const { return static_cast<size_t>(number - first_row_); }
  // The byte in text_ just past the text of row `index` (its LF, or the end).
  size_t row_end(size_t index) const {
    return index + 1 < held() ? rows_[index + 1].start - 1 : text_.size();
  }
  // The cursor is at the end of the last row held: the common case, where pieces are appended.
  bool at_end_of_last_row() const {
    return held() > 0 && cursor_row_ == last_row() && cursor_column_ - 1 == rows_.back().columns;
  }
  void append_to_last_row(std::string_view text, int colour, int width) {
    text_.append(text);
    rows_.back().columns += width;
    cursor_column_ += width;
    if (keep_colours_) {
      colours_.back().resize(static_cast<size_t>(rows_.back().columns),
                             static_cast<uint8_t>(colour));
    }
  }
  // An empty row below the last (or the first of all).
  void add_row() {
    if (held() > 0) text_ += '\n';
    rows_.push_back(RowPlace{text_.size(), 0});
    if (keep_colours_) colours_.emplace_back();
  }
  void write_anywhere(std::string_view text, int colour, int width);
  void add_rows_up_to(int number);
  // Replaces bytes `from` .. `to` of row `index` by `text`.
  void replace_in_row(size_t index, size_t from, size_t to, std::string_view text);
  // Byte offset in row `index` where column `column` (from 0, inside the row) starts. A wide
  // character that straddles it is replaced by two blanks, so that the column is a character's
  // start.
  size_t split_at_column(size_t index, int column);
  // Overwrites columns `column` (from 0) onwards of row `index`, which reaches past `column`.
  void overwrite(size_t index, int column, std::string_view text, int width);

  bool keep_colours_;
  std::string text_;                           // the rows held, each but the last ended by LF
  std::vector<RowPlace> rows_;                 // the rows held, from first_row_ on
  std::vector<std::vector<uint8_t>> colours_;  // each row's colours, when they are kept
  int first_row_ = 1;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
};

// A back end that draws into a PageBuffer; subclasses decide what happens with the rows.
class PageTerminal : public Terminal {
 public:
  void write(std::string_view text, int colour) override { page_.write(text, colour); }
  void write_measured(std::string_view text, int colour, int columns) override {
    page_.write_measured(text, colour, columns);
  }
  void line_feed() override { page_.line_feed(); }
  void move_to(int row, int column) override { page_.move_to(row, column); }

 protected:
  PageBuffer page_;
};

}  // namespace marrowen
