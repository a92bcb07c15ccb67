// The rows drawn since the last clear, with a colour per character: what an 80-column screen
// would show. The plain back end writes its rows out as text; the tests read them with their
// colours. Rows that have been written out may be dropped to keep memory bounded.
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
    std::vector<uint8_t> colours;  // one per character
  };

  void write(std::string_view text, int colour);
  void line_feed();
  void move_to(int row, int column);
  void clear();

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  // Rows first_row() .. last_row() are still held.
  int first_row() const { return first_row_; }
  int last_row() const { return first_row_ + static_cast<int>(rows_.size()) - 1; }
  const Row& row(int number) const { return rows_[static_cast<size_t>(number - first_row_)]; }

  // Drops the rows above `number` (they have been written out).
  void drop_rows_before(int number);

 private:
  Row& row_for_writing(int number);

  std::vector<Row> rows_;
  int first_row_ = 1;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
};

// A back end that draws into a PageBuffer; subclasses decide what happens with the rows.
class PageTerminal : public Terminal {
 public:
  void write(std::string_view text, int colour) override { page_.write(text, colour); }
  void line_feed() override { page_.line_feed(); }
  void move_to(int row, int column) override { page_.move_to(row, column); }

 protected:
  PageBuffer page_;
};

}  // namespace marrowen
