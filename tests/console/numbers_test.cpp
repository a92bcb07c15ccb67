#include "console/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace marrowen {
namespace {

TEST(Conversions, IntegerPartAndNearestAreKeptApart) {
  struct Case {
    double x;
    double integer;
    long long index;
  };
  const Case cases[] = {{2.5, 2, 2}, {3.5, 3, 4},    {-2.5, -3, -2}, {0.5, 0, 0},
                        {1.5, 1, 2}, {88.4, 88, 88}, {-0.4, -1, 0},  {9.999, 9, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(integer_part(c.x), c.integer) << c.x;
    EXPECT_EQ(to_index(c.x), c.index) << c.x;
  }
  EXPECT_GT(to_index(NAN), 1000000);
  EXPECT_GT(to_index(1e300), 1000000);
}

TEST(NumberText, SignPositionDigitsAndNoTrailingZeros) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {4, " 4"},         {-4, "-4"},        {0, " 0"},  {100, " 100"}, {1.12f, " 1.12"},
      {19500, " 19500"}, {11823, " 11823"}, {-3, "-3"}, {0.5, " 0.5"}, {1234567, " 1234567"},
      {-0.0, " 0"},      {10.25f, " 10.25"}};
  for (const Case& c : cases) EXPECT_EQ(number_text(c.x), c.text) << c.x;
  EXPECT_EQ(number_text(123456789012345.0, 15), " 123456789012345");
}

TEST(NumberArgument, LastCharactersReadAsANumber) {
  struct Case {
    const char* line;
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
