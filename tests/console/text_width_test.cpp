#include "console/text_width.h"

#include <gtest/gtest.h>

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
