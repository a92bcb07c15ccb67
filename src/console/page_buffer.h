// The rows drawn since the last clear: what an 80-column screen would show, with a colour for
// each column when colours are kept. Positions are display columns (a wide character takes two).
// Rows that have been written out may be dropped to keep memory bounded; their memory is kept
// for the rows that follow, so a long game draws its rows without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace marrowen {

class PageBuffer {
 public:
  struct Row {
    std::string text;              // UTF-8
    std::vector<uint8_t> colours;  // one per column; empty when colours are not kept
    int columns = 0;               // display columns of the text
  };

  // The plain back end writes text only and keeps no colours.
  explicit PageBuffer(bool keep_colours = true) : keep_colours_(keep_colours) {}

  void write(std::string_view text, int colour);
  // write() of text that takes `width` display columns.
  void write_measured(std::string_view text, int colour, int width);
  void line_feed();
  void move_to(int row, int column);
  void clear();

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  // Rows first_row() .. last_row() are still held.
  int first_row() const { return first_row_; }
  int last_row() const { return first_row_ + static_cast<int>(held_) - 1; }
  const Row& row(int number) const { return rows_[slot(number)]; }

  // Drops the rows above `number` (they have been written out).
  void drop_rows_before(int number);

 private:
  // Where row `number` is kept in rows_.
  size_t slot(int number) const {
    const size_t at = head_ + static_cast<size_t>(number - first_row_);
    return at < rows_.size() ? at : at - rows_.size();
  }
  Row& row_for_writing(int number) {
    return number <= last_row() ? rows_[slot(number)] : add_rows_up_to(number);
  }
  Row& add_rows_up_to(int number);
  // Overwrites columns `column` (from 0) onwards of a row that reaches past `column`.
  void overwrite(Row& row, int column, std::string_view text, int width) const;

  bool keep_colours_;
  // A ring: the held_ rows from rows_[head_] on (wrapping at the end) are the rows held, the rest
  // are spare. Dropping rows moves head_ on.
  std::vector<Row> rows_;
  size_t head_ = 0;
  size_t held_ = 0;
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
