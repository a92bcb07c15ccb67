// A model of the game's 80-column screen, fed the bytes a back end writes, to read what the
// player sees: text, CR, LF (scrolling at the bottom), backspace, and the few sequences the game
// sends (colour, cursor moves, erases). A row is a list of cells; a wide character takes its cell
// and an empty one after it, a combining mark joins the cell before it. The game ends its rows
// itself, so the model has no wrap of its own: a character written past column 80 fails the
// test, as do a control character shown, a sequence the game never sends and a cursor moved off
// the screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_width.h"

namespace marrowen {

class ScreenModel {
 public:
  ScreenModel() : cells_(kRows, Row(kColumns, " ")) {}

  void play(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r') {
        column_ = 0;
      } else if (c == '\n') {
        line_feed();
      } else if (c == '\b') {
        column_ = std::max(0, std::min(column_, kColumns - 1) - 1);
      } else if (c == '\x1b') {
        i = play_sequence(bytes, i);
      } else {
        size_t end = i + 1;
        while (end < bytes.size() && is_utf8_continuation(static_cast<unsigned char>(bytes[end])))
          ++end;
        put(std::string(bytes.substr(i, end - i)));
        i = end - 1;
      }
    }
  }

  // The rows without their trailing blanks, up to the last that holds anything.
  std::vector<std::string> rows() const {
    std::vector<std::string> shown;
    for (const Row& row : cells_) {
      std::string text;
      for (const std::string& cell : row) text += cell;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      shown.push_back(text);
    }
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    return shown;
  }
  // The cursor, counted from 1; column 81 once the last column of the row is written.
  int row() const { return row_ + 1; }
  int column() const { return column_ + 1; }

 private:
  static constexpr int kRows = 25;
  static constexpr int kColumns = kScreenWidth;
  using Row = std::vector<std::string>;

  void line_feed() {
    if (++row_ < kRows) return;
    cells_.erase(cells_.begin());
    cells_.emplace_back(kColumns, " ");
    row_ = kRows - 1;
  }

  void put(const std::string& character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    ASSERT_FALSE(lead < 0x20 || lead == 0x7f) << "a control byte shown: " << int{lead};
    ASSERT_FALSE(lead == 0xc2 && character.size() > 1 &&
                 static_cast<unsigned char>(character[1]) <= 0x9f)
        << "a C1 control shown";
    const int width = text_columns(character);
    if (width == 0) {
      ASSERT_GT(column_, 0) << "a mark with no character before it";
      cells_[row_][column_ - 1] += character;
      return;
    }
    ASSERT_LE(column_ + width, kColumns) << "written past the end of the row";
    cells_[row_][column_] = character;
    if (width == 2) cells_[row_][column_ + 1] = "";
    column_ += width;
  }

  size_t play_sequence(std::string_view bytes, size_t at) {
    size_t i = at + 1;
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "an escape byte that starts no sequence";
      return at;
    }
    std::vector<int> numbers{0};
    for (++i; i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
      if (bytes[i] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (bytes[i] - '0');
      }
    }
    if (i == bytes.size()) {
      ADD_FAILURE() << "a sequence cut short";
      return i;
    }
    const int first = std::max(numbers[0], 1);
    switch (bytes[i]) {
      case 'm':
        break;
      case 'G':
        EXPECT_LE(first, kColumns) << "no column " << first;
        column_ = std::min(first, kColumns) - 1;
        break;
      case 'A':
        EXPECT_GE(row_ - first, 0) << "up above the screen";
        row_ = std::max(0, row_ - first);
        break;
      case 'H':
        row_ = std::min(first, kRows) - 1;
        column_ = std::min(numbers.size() > 1 ? std::max(numbers[1], 1) : 1, kColumns) - 1;
        break;
      case 'K':
        erase(row_, column_);
        break;
      case 'J':
        for (int r = numbers[0] == 2 ? 0 : row_; r < kRows; ++r) {
          erase(r, r == row_ && numbers[0] != 2 ? column_ : 0);
        }
        break;
      default:
        ADD_FAILURE() << "a sequence the game never sends, ending in " << bytes[i];
    }
    return i;
  }

  void erase(int row, int from) {
    std::fill(cells_[row].begin() + std::min(from, kColumns), cells_[row].end(), " ");
  }

  std::vector<Row> cells_;
  int row_ = 0;
  int column_ = 0;  // kColumns after the last column was written, until the row is ended
};

}  // namespace marrowen
