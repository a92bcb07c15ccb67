// The narrow interface between the Console and a screen. The Console owns the screen model (the
// row, the column, the colour, the wrap at column 80) and hands a back end only finished
// pieces: text that fits on the current row, line feeds, clears and cursor moves. Back ends:
// AnsiTerminal (a real terminal), PlainTerminal (pipes and files) and the tests' recorder.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_width.h"

namespace marrowen {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Text without line breaks that fits on the current row, in colour 0..31.
  virtual void write(std::string_view text, int colour) = 0;
  // The same text with the display columns it takes, which the Console has counted already: a
  // back end that keeps a screen of its own need not count them again.
  virtual void write_measured(std::string_view text, int colour, int columns) {
    static_cast<void>(columns);
    write(text, colour);
  }
  // To column 1 of the next row.
  virtual void line_feed() = 0;
  virtual void clear() = 0;
  // Row and column counted from 1, within the rows drawn since the last clear.
  virtual void move_to(int row, int column) = 0;

  // Reads one line of at most `max_chars` characters (a UTF-8 character counts as one), without
  // its line end and without control characters. Returns nullopt at the end of input. When
  // echoes_input() is true the back end has echoed the kept text itself, starting at `column`;
  // otherwise the Console echoes it. Everything written so far is made visible before the read
  // waits for input; a line typed ahead may be returned without writing anything out.
  virtual std::optional<std::string> read_line(size_t max_chars, int column, int colour) = 0;
  virtual bool echoes_input() const = 0;

  // Makes everything written so far visible (before a pause, and at the end).
  virtual void flush() = 0;
};

// Display width of UTF-8 text in columns (see char_columns: a wide character takes two, a
// combining mark none).
size_t display_width(std::string_view text);

// The longest start of `text` that takes at most `columns` columns, in bytes, and the columns it
// takes. Marks that take no column stay with the character before them.
struct ColumnFit {
  size_t bytes = 0;
  int columns = 0;
};
ColumnFit fit_columns_of_any_text(std::string_view text, int columns);
inline ColumnFit fit_columns(std::string_view text, int columns) {
  // ASCII text that fits, the common case, is checked eight bytes at a time.
  if (text.size() <= static_cast<size_t>(std::max(columns, 0))) {
    uint64_t high_bits = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      high_bits |= word;
    }
    for (; i < text.size(); ++i) high_bits |= static_cast<unsigned char>(text[i]);
    if ((high_bits & 0x8080808080808080u) == 0) {
      return ColumnFit{text.size(), static_cast<int>(text.size())};
    }
  }
  return fit_columns_of_any_text(text, columns);
}

// Lays `text` out from `column` the way the screen wraps at column 80, in the middle of anything:
// `write(part, columns)` for what fits on the row, then `line_feed()` and on at column 1. A wide
// character that would straddle column 80 goes whole to the next row. Returns the column after the
// text (81 when the last column was written).
template <typename Write, typename LineFeed>
int lay_out_wrapped(std::string_view text, int column, Write&& write, LineFeed&& line_feed) {
  for (;;) {
    // No column is left after the last was written: only marks that take no room still fit.
    const ColumnFit fit = fit_columns(text, kScreenWidth - column + 1);
    if (fit.bytes > 0) {
      write(text.substr(0, fit.bytes), fit.columns);
      column += fit.columns;
      text.remove_prefix(fit.bytes);
    }
    if (text.empty()) return column;
    line_feed();
    column = 1;
  }
}

// Byte offset of the end of the longest start of `text` that takes at most `columns` columns.
inline size_t byte_offset_of_column(std::string_view text, size_t columns) {
  return fit_columns(text, static_cast<int>(std::min<size_t>(columns, 1 << 30))).bytes;
}

}  // namespace marrowen
