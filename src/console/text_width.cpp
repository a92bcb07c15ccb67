/*
 * Measures UTF-8 text in characters and screen columns, and finds how much of it fits in a given
 * width. The column counts decode one character at a time with next_utf8_char and add up what
 * char_columns finds for each in two sorted tables of code ranges. Nothing is kept between calls,
 * and a malformed sequence is stepped over a byte at a time, so a loop over a text of any bytes
 * ends.
 */
#include "console/text_width.h"

#include <array>

#include "console/text_width_table.h"

namespace marrowen {

namespace {

// The look-up halves the ranges, so each table must be sorted with no two ranges overlapping.
template <size_t N>
constexpr bool sorted_apart(const std::array<width_table::CodeRange, N>& ranges) {
  for (size_t i = 0; i < N; ++i) {
    if (ranges[i].first > ranges[i].last) return false;
    if (i > 0 && ranges[i - 1].last >= ranges[i].first) return false;
  }
  return true;
}
static_assert(sorted_apart(width_table::kZeroWidth) && sorted_apart(width_table::kWide));

template <size_t N>
bool in_ranges(const std::array<width_table::CodeRange, N>& ranges, char32_t c) {
  // The ranges still in question run from low up to, but not including, high. Each step drops at
  // least the middle one, so the loop ends.
  size_t low = 0;
  size_t high = N;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (c < ranges[middle].first) {
      high = middle;
    } else if (c > ranges[middle].last) {
      low = middle + 1;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

// Needs i < text.size(). i passes the first byte at once and the rest only on success, so the
// later bytes of a bad sequence are read again on their own. E2 82 AC builds up 2, 130, then 8364,
// which is U+20AC.
char32_t next_utf8_char(std::string_view text, size_t& i) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[i]);
  ++i;
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, c = lead & 0x07, smallest = 0x10000;
  } else {
    return kReplacement;
  }
  if (i + more > text.size()) return kReplacement;
  for (int k = 0; k < more; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!is_utf8_continuation(byte)) return kReplacement;
    c = (c << 6) | (byte & 0x3F);
  }
  // An overlong form shows by its value: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  i += more;
  return c;
}

size_t well_formed_utf8_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range, narrower after some leads
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// The tables are made from the Unicode data files by tools/make-width-table; a mark that is also
// wide (U+3099) takes no column.
int char_columns(char32_t c) {
  if (c < 0x300) return 1;  // ASCII and Latin letters: the common case, no table look-up
  if (in_ranges(width_table::kZeroWidth, c)) return 0;
  if (in_ranges(width_table::kWide, c)) return 2;
  return 1;
}

int text_columns(std::string_view text) {
  int columns = 0;
  for (size_t i = 0; i < text.size();) columns += char_columns(next_utf8_char(text, i));
  return columns;
}

size_t text_chars(std::string_view text) {
  size_t chars = 0;
  // Counts the bytes that start a character, so C3 A9 is one. A stray continuation byte adds
  // nothing here, though next_utf8_char gives it a U+FFFD.
  for (const char c : text) chars += is_utf8_continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return chars;
}

ColumnFit fit_columns_of_any_text(std::string_view text, int columns) {
  ColumnFit fit;
  size_t i = 0;
  // ASCII, the common case, eight bytes at a time: one column per byte.
  const size_t ascii_limit = std::min(text.size(), static_cast<size_t>(std::max(columns, 0)));
  while (i + 8 <= ascii_limit) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    // A byte with its top bit set is not ASCII. Stopping leaves i at the start of this word, and
    // the loop below takes its bytes singly, as it does the last bytes before the limit.
    if ((word & 0x8080808080808080u) != 0) break;
    i += 8;
  }
  fit.columns = static_cast<int>(i);
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      if (fit.columns >= columns) break;
      ++fit.columns;
      ++i;
      continue;
    }
    size_t next = i;
    const int width = char_columns(next_utf8_char(text, next));
    // A mark of width 0 still passes when the row is full, while a wide character at 79 of 80
    // columns would make 81 and stays out whole.
    if (fit.columns + width > columns) break;
    fit.columns += width;
    i = next;
  }
  fit.bytes = i;
  return fit;
}

}  // namespace marrowen
