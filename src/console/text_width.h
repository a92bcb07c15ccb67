// How much of the screen a text takes: the 80-column width, the UTF-8 lead-byte test and the
// display columns of a character (an East Asian wide or fullwidth character takes two columns, a
// combining mark or a format character such as a zero-width joiner none, everything else one).
// Line limits count characters; the screen counts columns.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace marrowen {

inline constexpr int kScreenWidth = 80;

// True for the bytes that continue a UTF-8 character (10xxxxxx); every other byte starts one.
constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character that starts at text[i], and i moved past it. A malformed or cut-short sequence
// gives U+FFFD for its first byte alone, so that every byte is consumed once.
char32_t next_utf8_char(std::string_view text, size_t& i);

// The length in bytes of the well-formed UTF-8 character at the start of `text` (1 for ASCII),
// or 0 when there is none there: a stray continuation, an overlong form, a surrogate, a code
// past U+10FFFF, a sequence cut short, or nothing at all.
size_t well_formed_utf8_length(std::string_view text);

// Display columns of one character: 0, 1 or 2. Control characters count as one (the game never
// writes them; a malformed byte is shown as one replacement mark).
int char_columns(char32_t c);

// Display columns of a UTF-8 text.
int text_columns(std::string_view text);

// Number of characters (not bytes, not columns) in a UTF-8 text.
size_t text_chars(std::string_view text);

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
