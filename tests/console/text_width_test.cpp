#include "console/text_width.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>

namespace marrowen {
namespace {

TEST(TextWidth, ColumnsAndCharactersOfMixedTexts) {
  struct Case {
    std::string text;
    int columns;
    size_t chars;
  };
  const Case cases[] = {
      {.text = "", .columns = 0, .chars = 0},
      {.text = "AXE", .columns = 3, .chars = 3},
      {.text = "Ren\xC3\xA9"
               "e",
       .columns = 5,
       .chars = 5},  // Renée, precomposed
      {.text = "Rene\xCC\x81"
               "e",
       .columns = 5,
       .chars = 6},                                                    // e + combining acute
      {.text = "\xE6\xBC\xA2\xE5\xAD\x97", .columns = 4, .chars = 2},  // two CJK ideographs
      {.text = "\xEF\xBC\xA1", .columns = 2, .chars = 1},              // fullwidth A
      {.text = "\xF0\x9F\x98\x80", .columns = 2, .chars = 1},          // an emoji
      {.text = "a\xFF"
               "b",
       .columns = 3,
       .chars = 3},                                    // a stray byte: one mark
      {.text = "\xE6\xBC", .columns = 2, .chars = 1},  // a cut sequence: a mark for each byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_columns(c.text), c.columns) << c.text;
    EXPECT_EQ(text_chars(c.text), c.chars) << c.text;
  }
}

// One character of each kind the table sorts, with those a hand-kept table missed or got wrong.
TEST(TextWidth, ColumnsOfEachKindOfCharacter) {
  struct Case {
    char32_t c;
    int columns;
  };
  const Case cases[] = {
      {U'\u00AD', 1},      // soft hyphen: shown as a hyphen
      {U'\u0301', 0},      // combining acute accent
      {U'\u0981', 0},      // Bengali candrabindu, a mark of the Basic Multilingual Plane
      {U'\u0F71', 0},      // Tibetan vowel sign aa
      {U'\u17B7', 0},      // Khmer vowel sign i
      {U'\u0903', 1},      // Devanagari visarga: a spacing mark takes its column
      {U'\u20DD', 0},      // combining enclosing circle
      {U'\u200D', 0},      // zero-width joiner
      {U'\u2066', 0},      // left-to-right isolate
      {U'\U000E0041', 0},  // tag latin capital letter A
      {U'\U000E0100', 0},  // variation selector 17
      {U'\u0600', 1},      // Arabic number sign: a format character that is drawn
      {U'\u1160', 1},      // Hangul jungseong filler
      {U'\u3099', 0},      // combining kana voiced mark: a mark, though wide
      {U'\u3042', 2},      // hiragana a
      {U'\uFF21', 2},      // fullwidth A
      {U'\uFF61', 1},      // halfwidth ideographic full stop
      {U'\U0001F600', 2},  // grinning face
      {U'\U0001F321', 1},  // thermometer: an emoji shown as text by default
      {U'\U0002A6E0', 2},  // unassigned, in the plane of ideographs
      {U'\U0003FFFD', 2},  // the end of plane 3
      {U'\U0010FFFF', 1},  // the last code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(char_columns(c.c), c.columns) << std::hex << static_cast<uint32_t>(c.c);
  }
}

// The boundaries of each lead byte's range, where a reader that is too lenient lets through an
// overlong form, a surrogate or a code past U+10FFFF.
TEST(TextWidth, WellFormedUtf8LengthAtTheEdgesOfEachRange) {
  struct Case {
    std::string text;
    size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"A rest", 1},
      {"\xC2\x80", 2},          // U+0080, the lowest two-byte code
      {"\xC1\xBF", 0},          // overlong
      {"\xE0\x9F\xBF", 0},      // overlong three-byte form
      {"\xE0\xA0\x80", 3},      // U+0800
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xEF\xBF\xBD", 3},      // U+FFFD
      {"\xF0\x8F\xBF\xBF", 0},  // overlong four-byte form
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xE6\xBC", 0},          // cut short
      {"\xE6\x41\xA2", 0},      // a continuation missing
      {"\x80", 0},              // a stray continuation
  };
  for (const Case& c : cases) EXPECT_EQ(well_formed_utf8_length(c.text), c.length) << c.text;
}

TEST(TextWidth, MalformedSequencesConsumeOneByteEach) {
  const std::string overlong = "\xC0\xAF";  // an overlong slash
  size_t i = 0;
  EXPECT_EQ(next_utf8_char(overlong, i), U'\xFFFD');
  EXPECT_EQ(i, 1u);
  const std::string surrogate = "\xED\xA0\x80";
  i = 0;
  EXPECT_EQ(next_utf8_char(surrogate, i), U'\xFFFD');
  EXPECT_EQ(i, 1u);
  const std::string ideograph = "\xE6\xBC\xA2";
  i = 0;
  EXPECT_EQ(next_utf8_char(ideograph, i), U'\x6F22');
  EXPECT_EQ(i, 3u);
}

}  // namespace
}  // namespace marrowen
