// The rows of the screen model: positions are display columns, and a locate may overwrite any
// part of a row that holds wide characters.
#include "console/page_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marrowen {
namespace {

// Three bytes of UTF-8 for two columns, so byte offsets and column numbers differ once one of
// these is in a row.
const std::string kKan = "\xE6\xBC\xA2";  // each takes two columns
const std::string kJi = "\xE5\xAD\x97";

TEST(PageBuffer, WritesAtColumnsOverWideCharacters) {
  struct Write {
    int column;
    std::string text;
    int colour;
  };
  // Overwriting half of a wide character blanks its other half, which keeps its old colour: "x" at
  // column 2 over kKan + kJi leaves a blank in colour 1, then "x" in colour 2, then kJi untouched.
  struct Case {
    const char* what;
    std::vector<Write> writes;  // all on row 1
    std::string text;
    // One entry for each display column, not each byte or character, so its size is also the
    // expected width of the row.
    std::vector<uint8_t> colours;
  };
  const Case cases[] = {
      {"appended pieces", {{1, kKan, 1}, {3, "ab", 2}}, kKan + "ab", {1, 1, 2, 2}},
      {"a gap is filled with blanks", {{1, "a", 1}, {4, kKan, 2}}, "a  " + kKan, {1, 2, 2, 2, 2}},
      {"over a whole wide character",
       {{1, kKan + kJi, 1}, {3, "xy", 2}},
       kKan + "xy",
       {1, 1, 2, 2}},
      {"over the second half of one", {{1, kKan + kJi, 1}, {2, "x", 2}}, " x" + kJi, {1, 2, 1, 1}},
      {"over the first half of one", {{1, "a" + kKan + "b", 1}, {2, "x", 2}}, "ax b", {1, 2, 1, 1}},
      {"a wide one over two narrow ones",
       {{1, "abcd", 1}, {2, kKan, 2}},
       "a" + kKan + "d",
       {1, 2, 2, 1}},
      {"a mark stays part of its letter",
       {{1,
         "e\xCC\x81"
         "fg",
         1},
        {1, "E", 2}},
       "Efg",
       {2, 1, 1}},
  };
  for (const Case& c : cases) {
    PageBuffer page;
    for (const Write& w : c.writes) {
      page.move_to(1, w.column);
      page.write(w.text, w.colour);
    }
    EXPECT_EQ(page.row(1).text, c.text) << c.what;
    const PageBuffer::Row row = page.row(1);
    EXPECT_EQ(std::vector<uint8_t>(row.colours.begin(), row.colours.end()), c.colours) << c.what;
    EXPECT_EQ(page.row(1).columns, static_cast<int>(c.colours.size())) << c.what;
  }
}

TEST(PageBuffer, DroppedRowsComeBackEmptyAndWithoutColoursWhenNoneAreKept) {
  PageBuffer page(false);
  // Much longer than "third", so anything left in reused memory would show up in row 3.
  page.write(std::string(100, 'x'), 3);
  page.line_feed();
  page.write("second", 3);
  // The argument is the first row to keep: row 1 goes and row 2 stays readable under its own
  // number.
  page.drop_rows_before(2);
  EXPECT_EQ(page.first_row(), 2);
  page.line_feed();
  page.write("third", 4);
  EXPECT_EQ(page.row(3).text, "third");  // the dropped row's memory, emptied
  EXPECT_EQ(page.row(3).columns, 5);
  EXPECT_TRUE(page.row(3).colours.empty());
  EXPECT_EQ(page.row(2).text, "second");
}

TEST(PageBuffer, ARowWrittenAgainAboveOthersLeavesThemAsTheyWere) {
  PageBuffer page(false);
  for (const char* text : {"first", "second", "third"}) {
    page.write(text, 7);
    page.line_feed();
  }
  page.move_to(1, 3);
  // Seven bytes replace the three of "rst", so the row grows from 5 bytes to 9 but only from 5
  // columns to 7.
  page.write(kKan + kJi + "!", 7);  // longer in bytes than what it covers
  page.move_to(2, 9);
  page.write("x", 7);  // past the end of the row: blanks up to it
  page.move_to(3, 1);
  page.write("T", 7);
  EXPECT_EQ(page.row(1).text, "fi" + kKan + kJi + "!");
  EXPECT_EQ(page.row(1).columns, 7);
  EXPECT_EQ(page.row(2).text, "second  x");
  EXPECT_EQ(page.row(3).text, "Third");
  // Row 4, opened by the last line feed, is still empty and adds nothing after row 3's line end.
  EXPECT_EQ(page.rows_text(1, 4), "fi" + kKan + kJi + "!\nsecond  x\nThird\n");
  page.drop_rows_before(3);
  EXPECT_EQ(page.rows_text(3, 4), "Third\n");
}

}  // namespace
}  // namespace marrowen
