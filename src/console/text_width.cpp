/*
 * Turns UTF-8 text into characters and screen columns. next_utf8_char decodes one character at a
 * time, and char_columns looks it up in two sorted range tables to choose between no column, one
 * and two. text_columns adds these widths up, while fit_columns_of_any_text stops before the
 * character that would pass its limit. well_formed_utf8_length checks the bytes of a sequence
 * without decoding it.
 */
#include "console/text_width.h"

#include <array>
#include <utility>

namespace marrowen {

namespace {

using Range = std::pair<char32_t, char32_t>;

// Marks that combine with the character before them and take no column of their own, with the
// zero-width format characters and variation selectors.
constexpr std::array kZeroWidth = {
    Range{0x0300, 0x036F}, Range{0x0483, 0x0489},   Range{0x0591, 0x05BD}, Range{0x05BF, 0x05BF},
    Range{0x05C1, 0x05C2}, Range{0x05C4, 0x05C5},   Range{0x05C7, 0x05C7}, Range{0x0610, 0x061A},
    Range{0x064B, 0x065F}, Range{0x0670, 0x0670},   Range{0x06D6, 0x06DC}, Range{0x06DF, 0x06E4},
    Range{0x06E7, 0x06E8}, Range{0x06EA, 0x06ED},   Range{0x0711, 0x0711}, Range{0x0730, 0x074A},
    Range{0x0900, 0x0902}, Range{0x093A, 0x093A},   Range{0x093C, 0x093C}, Range{0x0941, 0x0948},
    Range{0x094D, 0x094D}, Range{0x0951, 0x0957},   Range{0x0962, 0x0963}, Range{0x0E31, 0x0E31},
    Range{0x0E34, 0x0E3A}, Range{0x0E47, 0x0E4E},   Range{0x1AB0, 0x1AFF}, Range{0x1DC0, 0x1DFF},
    Range{0x200B, 0x200F}, Range{0x202A, 0x202E},   Range{0x2060, 0x2064}, Range{0x20D0, 0x20FF},
    Range{0x302A, 0x302D}, Range{0x3099, 0x309A},   Range{0xFE00, 0xFE0F}, Range{0xFE20, 0xFE2F},
    Range{0xFEFF, 0xFEFF}, Range{0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters: two columns each.
constexpr std::array kWide = {
    Range{0x1100, 0x115F},   Range{0x231A, 0x231B},   Range{0x2329, 0x232A},
    Range{0x23E9, 0x23EC},   Range{0x23F0, 0x23F0},   Range{0x23F3, 0x23F3},
    Range{0x25FD, 0x25FE},   Range{0x2614, 0x2615},   Range{0x2648, 0x2653},
    Range{0x267F, 0x267F},   Range{0x2693, 0x2693},   Range{0x26A1, 0x26A1},
    Range{0x26AA, 0x26AB},   Range{0x26BD, 0x26BE},   Range{0x26C4, 0x26C5},
    Range{0x26CE, 0x26CE},   Range{0x26D4, 0x26D4},   Range{0x26EA, 0x26EA},
    Range{0x26F2, 0x26F3},   Range{0x26F5, 0x26F5},   Range{0x26FA, 0x26FA},
    Range{0x26FD, 0x26FD},   Range{0x2705, 0x2705},   Range{0x270A, 0x270B},
    Range{0x2728, 0x2728},   Range{0x274C, 0x274C},   Range{0x274E, 0x274E},
    Range{0x2753, 0x2755},   Range{0x2757, 0x2757},   Range{0x2795, 0x2797},
    Range{0x27B0, 0x27B0},   Range{0x27BF, 0x27BF},   Range{0x2B1B, 0x2B1C},
    Range{0x2B50, 0x2B50},   Range{0x2B55, 0x2B55},   Range{0x2E80, 0x303E},
    Range{0x3041, 0x3247},   Range{0x3250, 0x4DBF},   Range{0x4E00, 0xA4CF},
    Range{0xA960, 0xA97F},   Range{0xAC00, 0xD7A3},   Range{0xF900, 0xFAFF},
    Range{0xFE10, 0xFE19},   Range{0xFE30, 0xFE6F},   Range{0xFF00, 0xFF60},
    Range{0xFFE0, 0xFFE6},   Range{0x16FE0, 0x16FE4}, Range{0x17000, 0x18CFF},
    Range{0x1B000, 0x1B2FF}, Range{0x1F004, 0x1F004}, Range{0x1F0CF, 0x1F0CF},
    Range{0x1F18E, 0x1F18E}, Range{0x1F191, 0x1F19A}, Range{0x1F200, 0x1F251},
    Range{0x1F300, 0x1F64F}, Range{0x1F680, 0x1F6FF}, Range{0x1F900, 0x1F9FF},
    Range{0x1FA70, 0x1FAFF}, Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

// Binary search over ranges that include both ends, with the candidates kept in [low, high). A new
// range has to go in at its sorted place, since a misplaced one can send the search the wrong way.
template <size_t N>
bool in_ranges(const std::array<Range, N>& ranges, char32_t c) {
  size_t low = 0;
  size_t high = N;
  while (low < high) {  // the ranges are sorted and do not overlap
    const size_t middle = (low + high) / 2;
    if (c < ranges[middle].first) {
      high = middle;
    } else if (c > ranges[middle].second) {
      low = middle + 1;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

// The index must be below text.size(), as the first byte is read without a check. i moves past
// that byte at once, so each early return consumes exactly one byte and a loop over malformed text
// still reaches its end. E2 82 AC, for example, builds up 0x2, then 0x82, then 0x20AC, and moves i
// by three.
char32_t next_utf8_char(std::string_view text, size_t& i) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[i]);
  ++i;
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t c = 0;
  // The lowest code that needs this many bytes. C0 80 decodes to 0, which is below 0x80, so it is
  // refused as overlong.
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
  // C0 and C1 could begin only overlong forms of ASCII, and F5 upwards no code up to U+10FFFF, so
  // they end in the 0 of the last branch.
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
  // The size is tested first, so that byte(1) is not read past the end. The narrowed range holds
  // for the second byte alone; the later ones may be anything from 80 to BF.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

int char_columns(char32_t c) {
  if (c < 0x300) return 1;  // ASCII and Latin letters: the common case, no table look-up
  // The order matters where the tables overlap: U+302A also lies in the wide range 2E80 to 303E,
  // and has to come out as 0, not 2.
  if (in_ranges(kZeroWidth, c)) return 0;
  if (in_ranges(kWide, c)) return 2;
  return 1;
}

int text_columns(std::string_view text) {
  int columns = 0;
  for (size_t i = 0; i < text.size();) columns += char_columns(next_utf8_char(text, i));
  return columns;
}

// Nothing is decoded, so a stray continuation byte adds nothing here, though next_utf8_char gives
// a U+FFFD for it.
size_t text_chars(std::string_view text) {
  size_t chars = 0;
  for (const char c : text) chars += is_utf8_continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return chars;
}

// With a limit of 4, "a" and two wide characters of three bytes each give 4 bytes and 3 columns:
// the second wide one would reach column 5, so it is left out whole. A negative limit gives an
// empty fit.
ColumnFit fit_columns_of_any_text(std::string_view text, int columns) {
  ColumnFit fit;
  size_t i = 0;
  // ASCII, the common case, eight bytes at a time: one column per byte.
  const size_t ascii_limit = std::min(text.size(), static_cast<size_t>(std::max(columns, 0)));
  while (i + 8 <= ascii_limit) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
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
    // A mark of width 0 passes this test even when the columns are used up, so it stays with its
    // character. That is why the loop does not end as soon as the limit is reached.
    if (fit.columns + width > columns) break;
    fit.columns += width;
    i = next;
  }
  fit.bytes = i;
  return fit;
}

}  // namespace marrowen
