// The completion screen with its code, and the closing screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "endgame/closing.h"
#include "endgame/completion.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::TestGame;

// The number after the tag is 37 x (1000 + r x 9000 with its fraction dropped). For r from 0 up to
// but not including 1 it runs from 37 x 1000 = 37000 to 37 x 9999 = 369963, so it always has five
// or six digits.
TEST(CompletionCode, PrefixLevelTagAndAMultipleOfTheMultiplier) {
  struct Case {
    // A float, yet the code shows it without decimals: 3 gives "3A" or "3K".
    float level;
    bool knight;
    double r;
    const char* code;
  };
  // The values of r probe the rounding. 0.5 gives 37 x 5500 = 203500; 0.99999999 must not round up
  // to 9000; 1.0 / 9000 must give a full step of 1, hence 37 x 1001 = 37037.
  const Case cases[] = {
      {.level = 3, .knight = false, .r = 0.0, .code = "M1Q 3A 37000"},
      {.level = 3, .knight = true, .r = 0.0, .code = "M1Q 3K 37000"},
      {.level = 47, .knight = true, .r = 0.5, .code = "M1Q 47K 203500"},
      {.level = 12,
       .knight = false,
       .r = 0.99999999,
       .code = "M1Q 12A 369963"},  // 37 x (1000 + 8999)
      {.level = 12, .knight = false, .r = 1.0 / 9000, .code = "M1Q 12A 37037"},
  };
  for (const Case& c : cases) EXPECT_EQ(completion_code(c.level, c.knight, c.r), c.code);
}

TEST(CompletionScreen, TheCupTheCodeAndOneDraw) {
  TestGame game;
  game.state.level = 20;
  game.state.knight = true;
  game.state.points = 5000;
  // The first value makes the code: 0.25 x 9000 = 2250. The second is there only to be left over,
  // so a second draw by the screen would show in the count below.
  game.random.script({0.25, 0.75});
  show_completion(game.state, game.console);
  EXPECT_EQ(game.random.scripted_left(), 1u);
  const auto rows = game.terminal.page_rows();
  std::vector<std::string> lines;
  for (const auto& row : rows) lines.push_back(row.text);
  const std::vector<std::string> expected = {
      " Congratulations on completing Marrowen !",
      "",
      "",
      std::string(21, ' ') + "          ##       ##",
      std::string(21, ' ') + "          ##       ##",
      std::string(21, ' ') + "          ###########",
      std::string(21, ' ') + "              ### ",
      std::string(21, ' ') + "              ### ",
      std::string(21, ' ') + "              ### ",
      std::string(21, ' ') + "           /#######\\",
      "",
      "Your completion code is M1Q 20K 120250",  // 37 x (1000 + 2250)
      "",
      "Note it down! When you have completed all three Marrowen adventures ",
      "follow the instructions you are given then to submit your name and codes.",
      "",
      "Once they're verified, you will be immortalised in the marrowen hall of fame!",
      "",
      "",
      "Press RETURN",
  };
  EXPECT_EQ(lines, expected);
  // Column 0 of this row is a blank, so the colour is read at the first letter. In the cup's row
  // below, 21 + 10 blanks put the first # at column 31.
  EXPECT_EQ(rows[0].colours[1], 15);
  EXPECT_EQ(rows[3].colours[31], 6);
  // This row changes colour where the code begins.
  EXPECT_EQ(rows[11].colour_of("Your"), 7);
  EXPECT_EQ(rows[11].colour_of("M1Q"), 15);
  EXPECT_EQ(rows[13].colours[0], 12);
  EXPECT_EQ(rows[16].colours[0], 7);
  EXPECT_EQ(rows[19].colours[0], 7);
}

TEST(ClosingScreen, TheSameForEveryEnd) {
  TestGame game;
  show_closing(game.state, game.console);
  const auto rows = game.terminal.page_rows();
  std::vector<std::string> lines;
  for (const auto& row : rows) lines.push_back(row.text);
  // Fatal on a mismatch, because the checks below index rows up to 23.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], "            Marrowen v 1.12      (c) 2026  Marrow Works");
  EXPECT_EQ(lines[2], "Thanks for playing Marrowen - I hope you enjoyed it.");
  EXPECT_EQ(rows[2].colours[0], 3);
  EXPECT_EQ(lines[4], "Interested in more games?");
  EXPECT_EQ(rows[4].colours[0], 2);
  EXPECT_EQ(lines[7], "/usr/share/doc/marrowen/");
  for (size_t i = 9; i <= 11; ++i) {
    EXPECT_EQ(lines[i].substr(16, 2), "- ") << lines[i];
    EXPECT_EQ(rows[i].colours[0], 3);
  }
  // The third item runs on to this row, indented to column 18 to line up with the text after its
  // dash.
  EXPECT_EQ(lines[12].find_first_not_of(' '), 18u);
  EXPECT_EQ(lines[14], "Disclaimer");
  EXPECT_EQ(lines[15], "----------");
  // The fifth disclaimer line (95 characters) runs over two rows; the others fit in one.
  EXPECT_EQ(lines[20],
            "or inability to use this software, even if I have been advised of the possibilit");
  EXPECT_EQ(lines[21], "y of such loss.");
  // A row may fill all 80 columns, as the first part of the split line does: 95 = 80 + 15.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 80u) << i;
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(lines[23], "Press [RETURN] to finish");
  EXPECT_EQ(rows[23].colours[0], 3);
}

}  // namespace
}  // namespace marrowen
