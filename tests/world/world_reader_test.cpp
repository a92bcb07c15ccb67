#include "world/world_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marrowen {
namespace {

std::vector<std::string> all_texts(std::string_view text) {
  WorldDataReader reader(text);
  std::vector<std::string> values;
  while (!reader.at_end()) values.push_back(reader.read_text());
  return values;
}

TEST(WorldDataReader, ValueRules) {
  struct Case {
    std::string_view text;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      // Blanks and tabs before a value are skipped, trailing blanks removed.
      {.text = "  a ,\tb  ,c\r\x1a", .values = {"a", "b", "c"}},
      // A line end ends a value just as a comma does; records may run over lines.
      {.text = "a,b\rc\r\x1a", .values = {"a", "b", "c"}},
      // Quotes keep commas and blanks; what follows the closing quote is skipped.
      {.text = "\"x, y \" junk,z\r\x1a", .values = {"x, y ", "z"}},
      // A line end inside quotes ends the value.
      {.text = "\"open\rnext\r\x1a", .values = {"open", "next"}},
      // Semicolons and full stops belong to the value.
      {.text = "in Greenbow; Alabama.,GET\r\x1a", .values = {"in Greenbow; Alabama.", "GET"}},
      // Empty values.
      {.text = ",\r\x1a", .values = {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(all_texts(c.text), c.values);
  }
}

TEST(WorldDataReader, NumbersAreTheNearestFloat) {
  WorldDataReader reader("13.1, 10.2 ,7,,-50\r\x1a");
  EXPECT_EQ(reader.read_number(), 13.1f);
  EXPECT_EQ(reader.read_number(), 10.2f);
  EXPECT_EQ(reader.read_number(), 7.0f);
  EXPECT_EQ(reader.read_number(), 0.0f);  // an empty numeric value
  EXPECT_EQ(reader.read_number(), -50.0f);
  EXPECT_TRUE(reader.at_end());
}

TEST(WorldDataReader, DataErrors) {
  {
    WorldDataReader reader("\"7\"\r\x1a");
    EXPECT_THROW(reader.read_number(), WorldDataError);  // quoted where a number belongs
  }
  {
    WorldDataReader reader("seven\r\x1a");
    EXPECT_THROW(reader.read_number(), WorldDataError);
  }
  {
    WorldDataReader reader("1.2.3\r\x1a");
    EXPECT_THROW(reader.read_number(), WorldDataError);
  }
  {
    WorldDataReader reader("1\r\x1a");
    reader.read_number();
    EXPECT_THROW(reader.read_text(), WorldDataError);  // reading past the end marker
  }
}

TEST(WorldDataReader, SignsPointsAndExponentsAloneAreNoNumbers) {
  for (const std::string_view text : {"+", "-", ".", "--1", "1e5", "0x10", "1 2", "inf"}) {
    SCOPED_TRACE(std::string(text));
    const std::string data = std::string(text) + "\r\x1a";  // the reader only views it
    WorldDataReader reader(data);
    EXPECT_THROW(reader.read_number(), WorldDataError);
  }
}

}  // namespace
}  // namespace marrowen
