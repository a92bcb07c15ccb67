/*
 * Checks the conversions between numbers and text, and from a double to a whole number, by running
 * tables of inputs through free functions that share no state. Going out, a number becomes text
 * with a leading sign position; coming in, text is read either from its start or from its last few
 * characters. Where two ways to one result exist, the tests compare them with each other or with
 * the C library, so a shortcut may not change a single character or bit of value.
 */
#include "console/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace marrowen {
namespace {

TEST(Conversions, IntegerPartAndNearestAreKeptApart) {
  struct Case {
    double x;
    double integer;
    long long index;
  };
  // The integer part rounds down, so -2.5 gives -3 and -0.4 gives -1. The index goes to the
  // nearest whole number and a half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. The
  // large rows still hold a fraction of one half exactly, so the same rule shows there.
  const Case cases[] = {{2.5, 2, 2},
                        {3.5, 3, 4},
                        {-2.5, -3, -2},
                        {0.5, 0, 0},
                        {1.5, 1, 2},
                        {88.4, 88, 88},
                        {-0.4, -1, 0},
                        {9.999, 9, 10},
                        {-0.5, -1, 0},
                        {-3.5, -4, -4},
                        {1e14 + 0.5, 1e14, 100000000000000},
                        {-1e14 - 1.5, -1e14 - 2, -100000000000002},
                        {999999999999999.5, 999999999999999, 1000000000000000}};
  for (const Case& c : cases) {
    EXPECT_EQ(integer_part(c.x), c.integer) << c.x;
    EXPECT_EQ(to_index(c.x), c.index) << c.x;
  }
  // Neither value fits a long long, and a plain cast would be undefined; the result must be a
  // large positive index.
  EXPECT_GT(to_index(NAN), 1000000);
  EXPECT_GT(to_index(1e300), 1000000);
}

TEST(NumberText, SignPositionDigitsAndNoTrailingZeros) {
  struct Case {
    double x;
    const char* text;
  };
  // A number that is not negative gets a blank where the minus would stand, and negative zero
  // counts as such. 1.12f widened to double is slightly off 1.12, so the text also shows the
  // rounding to few digits.
  const Case cases[] = {
      {4, " 4"},         {-4, "-4"},        {0, " 0"},  {100, " 100"}, {1.12f, " 1.12"},
      {19500, " 19500"}, {11823, " 11823"}, {-3, "-3"}, {0.5, " 0.5"}, {1234567, " 1234567"},
      {-0.0, " 0"},      {10.25f, " 10.25"}};
  for (const Case& c : cases) EXPECT_EQ(number_text(c.x), c.text) << c.x;
  EXPECT_EQ(number_text(123456789012345.0, 15), " 123456789012345");
}

TEST(NumberText, WholeNumberShortcutAgreesWithTheGeneralWay) {
  const double values[] = {
      0,
      -0.0,
      1,
      -1,
      7,
      -4,
      9999999,
      1234567,
      -1234567,
      10000000,
      12345678,
      99999999,
      123456789012345.0,
      -999999999999999.0,
      1e14,
      1e15,
      1e15 + 2,
      -1e16,
      FLT_MAX,
      -FLT_MAX,
      DBL_MAX,
      0.5,
      -0.5,
      2.5,
      0.49999999,
      0.50000001,
      1234567.5,
      1234566.5,
      99999.95,
      9999999.5,
      0.0001,
      0.00009999,
      1e-5,
      -3e-7,
      12.25f,
      88.4f,
      1e7 + 0.5,
      4503599627370496.0,
      INFINITY,
      -INFINITY,
      NAN,
  };
  for (const int digits : {7, 15, 1, 3}) {
    for (const double x : values) {
      char fast[kNumberTextSize];
      char general[kNumberTextSize];
      const size_t fast_length = format_number(fast, x, digits);
      const size_t general_length = format_number_generally(general, x, digits);
      // The returned lengths delimit the texts, so the comparison covers length and characters
      // without relying on a terminator.
      EXPECT_EQ(std::string(fast, fast_length), std::string(general, general_length))
          << x << " to " << digits << " digits";
    }
  }
  // The texts themselves, where the general way switches between its forms.
  EXPECT_EQ(number_text(123456789012345.0, 15), " 123456789012345");
  EXPECT_EQ(number_text(12345678), " 12345678");
  EXPECT_EQ(number_text(1e15), " 1E+15");
  EXPECT_EQ(number_text(FLT_MAX), " 3.402823E+38");
  EXPECT_EQ(number_text(-0.00002), "-2E-05");
  EXPECT_EQ(number_text(2.5), " 2.5");
}

TEST(LeadingNumber, WholeNumbersAndFractionsAsTheCLibraryRoundsThem) {
  // Whole numbers of up to 15 digits are worked out as integers; longer ones and fractions go
  // to the C library, and both must give the double nearest the text.
  for (const char* text : {"0", "007", "123456789012345", "999999999999999", "1234567890123456",
                           "98765432109876543210", "12345678901234567890123", "0.1", "3.", ".25",
                           "000000000000000000001", "9007199254740993"}) {
    EXPECT_EQ(leading_number(text), std::strtod(text, nullptr)) << text;
    // The leading blank must be skipped and the minus applied after it.
    EXPECT_EQ(leading_number(std::string(" -") + text), -std::strtod(text, nullptr)) << text;
  }
  EXPECT_EQ(leading_number("12.5.3"), 12.5);
  EXPECT_EQ(leading_number("."), 0);
  // A blank between sign and digits ends the number before it has any digits, hence 0.
  EXPECT_EQ(leading_number("- 5"), 0);
}

TEST(NumberArgument, LastCharactersReadAsANumber) {
  struct Case {
    const char* line;
    // How many characters at the end of the line are read: with 2, "DROP 123" leaves "23", while
    // "KILL9" leaves "L9", which starts with no number and gives 0.
    size_t k;
    double value;
  };
  const Case cases[] = {
      {"KILL 9", 2, 9},   {"DROP 12", 2, 12},    {"EX 4", 2, 4},       {"DROP 123", 2, 23},
      {"KILL9", 2, 0},    {"EX", 2, 0},          {"X", 2, 0},          {"", 2, 0},
      {"KILL -9", 2, -9}, {"DROP\t7", 2, 7},     {"EX 4.5", 2, 0.5},   {"KI +5", 2, 5},
      {"GOTO 45", 3, 45}, {"GOTO 105", 3, 105},  {"GOTO 5", 3, 0},     {"GOTO 05", 3, 5},
      {"GOTO  5", 3, 5},  {"CREATE 123", 2, 23}, {"GOTO 1.5", 3, 1.5}, {"EX 9Z", 2, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_argument(c.line, c.k), c.value) << '"' << c.line << '"';
  }
}

}  // namespace
}  // namespace marrowen
