// What the player sees after a move or a look: the room description, the status line and the
// inventory lists, and the prompt.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/text_width.h"
#include "game/describe.h"
#include "game/status.h"
#include "game/turn_loop.h"
#include "support/run_program.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::ScreenRow;
using testing::TestGame;
using testing::texts;
namespace room = testing::room;

// Puts the player straight into the room, without a move, and returns only the rows of its
// description: the call to printed() first drops what the game wrote before. Everything else in
// the state carries over, so a test can describe several rooms in turn and still index rows from
// 0. Inside, the parameter hides the namespace alias of the same name.
std::vector<ScreenRow> describe(TestGame& game, int room) {
  game.printed();
  game.state.current_room = static_cast<float>(room);
  describe_room(game.state, game.console);
  return game.terminal.rows();
}

TEST(RoomDescription, CourtyardAtTheStart) {
  TestGame game;
  // The usual layout: a blank row, the description, a blank row, the exits, then a row for each
  // thing or person present, and a closing blank row. The fixed row numbers in the tests below
  // rely on it.
  const auto rows = describe(game, room::kCourtyard);
  EXPECT_EQ(texts(rows), (std::vector<std::string>{"", "You are in the courtyard of a castle", "",
                                                   "Exits [ n s w e ]", "AXE is lying here.",
                                                   "Merlin is here.", ""}));
  EXPECT_EQ(rows[1].colours[0], 7);
  EXPECT_EQ(rows[4].colour_of("AXE"), 10);
  EXPECT_EQ(rows[5].colour_of("Merlin"), 15);
}

TEST(RoomDescription, HallwayWithTheElfInYellowAndNoticesInBrown) {
  TestGame game;
  auto rows = describe(game, room::kHallway);
  EXPECT_EQ(texts(rows),
            (std::vector<std::string>{"", "You are in the hallway", "", "Exits [ n s ]",
                                      "an elf is standing here.", ""}));
  EXPECT_EQ(rows[4].colours[0], 14);
  rows = describe(game, room::kFountain);
  EXPECT_EQ(rows[5].text, "a sign is here.");
  EXPECT_EQ(rows[5].colours[0], 6);
}

TEST(RoomDescription, ExitsLines) {
  struct Case {
    int room;
    const char* exits;
  };
  const Case cases[] = {{.room = room::kBottomlessPit, .exits = "Exits [None! ]"},
                        {.room = room::kInnerTwilight, .exits = "Exits [None! ]"},
                        {.room = room::kDarkTwilight, .exits = "Exits [None! ]"},
                        {.room = room::kDenebsInnerChamber, .exits = "Exits [None! ]"},
                        {.room = room::kPillarTop, .exits = "Exits [None! ]"},
                        {.room = room::kRopeBridge, .exits = "Exits [ n u ]"},
                        {.room = room::kPillarFoot, .exits = "Exits [ s u ]"},
                        {.room = room::kEastGate, .exits = "Exits [ w e ]"}};
  // A new game for each room keeps one case from affecting the next. Row 3 holds the exits only
  // while the description above fits on one row.
  for (const Case& c : cases) {
    TestGame game;
    EXPECT_EQ(describe(game, c.room)[3].text, c.exits) << c.room;
  }
}

TEST(RoomDescription, UnlistedMonstersUnderwaterDarkAndImmortal) {
  TestGame game;
  auto lines = texts(describe(game, room::kSanctum));  // the Invisible Elemental guards the cup
  EXPECT_EQ(lines[4], "CUP OF JUSTICE is lying here.");
  // Six rows are the blank, the description, the blank, the exits, the cup and the closing blank.
  // A row for the monster would make seven.
  EXPECT_EQ(lines.size(), 6u);

  game.state.carried[item::kDivingSuit] = 1;
  auto rows = describe(game, room::kUnderTheOcean);
  EXPECT_EQ(rows[5].text, "You are underwater.");
  EXPECT_EQ(rows[5].colours[0], 9);
  rows = describe(game, room::kDarkTwilight);
  // The last row is the closing blank one, with no cells to colour, so the darkness line is looked
  // for one row above it.
  EXPECT_EQ(rows.back().colours.size(), 0u);
  EXPECT_EQ(rows[rows.size() - 2].text, "Darkness surrounds you.");
  EXPECT_EQ(rows[rows.size() - 2].colours[0], 5);

  // For an immortal the room's number follows the description; the courtyard is room 1.
  game.state.immortal = true;
  EXPECT_EQ(describe(game, room::kCourtyard)[1].text, "You are in the courtyard of a castle [ 1 ]");
  EXPECT_EQ(describe(game, 58)[1].text, "You are you are in the hound's pit [ 58 ]");
}

TEST(RoomDescription, TheClearingModeStartsOnACleanScreen) {
  TestGame game("Ann", "N");
  describe(game, room::kHallway);
  EXPECT_EQ(game.terminal.clears(), 1);
  // In this mode the leading blank row is gone: the description is row 0, not row 1.
  EXPECT_EQ(game.terminal.page_rows().front().text, "You are in the hallway");
}

TEST(Status, TheNewPlayer) {
  TestGame game;
  game.printed();
  show_status(game.state, game.console);
  EXPECT_EQ(game.printed(),
            (std::vector<std::string>{"You are Ann  (level  1 )", "You are carrying nothing.",
                                      "You could wield nothing.",
                                      "You are wearing only your normal clothes.", ""}));
}

TEST(Status, ListsTitlesAndItemsInNumberOrder) {
  TestGame game;
  game.state.level = 12;
  game.state.immortal = true;
  game.state.knight = true;
  // Set out of number order (11, 9, 36, 6, 32), while the lists must come out ascending. Each item
  // shows up in one list only: armour under wearing, axe and mirror under wielding, the rest under
  // carrying. The comma and two spaces after the last entry are part of the expected text.
  for (int i : {item::kKey, item::kAxe, item::kMirror, item::kArmour, item::kLantern}) {
    game.state.carried[i] = 1;
  }
  game.printed();
  show_status(game.state, game.console);
  const auto rows = game.terminal.rows();
  EXPECT_EQ(
      texts(rows),
      (std::vector<std::string>{
          "You are Ann  (level  12 )", "You are an Immortal.", "You are a Knight of Justice.",
          "You are carrying KEY[ 11 ],  LANTERN[ 32 ],  ",
          "You could wield AXE[ 9 ],  MIRROR[ 36 ],  ", "You are wearing ARMOUR[ 6 ],  ", ""}));
  EXPECT_EQ(rows[1].colours[0], 3);
  EXPECT_EQ(rows[3].colours[0], 7);
}

TEST(Status, ALongListBreaksBetweenPieces) {
  TestGame game;
  for (int i = 1; i <= kItemCount; ++i) game.state.carried[i] = 1;
  game.printed();
  show_status(game.state, game.console);
  const auto lines = game.printed();
  // A plain player's status with unbroken lists takes five rows: the name, three lists and a
  // blank. More than six therefore proves that the lists did break, without which the width check
  // would say little.
  ASSERT_GT(lines.size(), 6u);
  for (const std::string& line : lines) EXPECT_LE(text_columns(line), kScreenWidth);
  // Every name stands whole on one row.
  for (int i = 1; i <= kItemCount; ++i) {
    const std::string& name = game.state.items[i].name;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(name) != std::string::npos;
    })) << name;
  }
}

TEST(Prompt, RoundsHitPointsHalvesUp) {
  struct Case {
    float hit_points;
    float points;
    const char* prompt;
  };
  // 88.5 is exact in a float, so it is a true tie, and 89 rules out rounding to the even 88.
  // Points are cut instead: 250.75 shows as 250, not 251. A negative number has its minus sign
  // where the others have a leading space.
  const Case cases[] = {{.hit_points = 100, .points = 0, .prompt = " 100 H   0 P>"},
                        {.hit_points = 88.5f, .points = 12, .prompt = " 89 H   12 P>"},
                        {.hit_points = 88.4f, .points = 0, .prompt = " 88 H   0 P>"},
                        {.hit_points = -3, .points = 0, .prompt = "-3 H   0 P>"},
                        {.hit_points = 5, .points = 250.75f, .prompt = " 5 H   250 P>"}};
  for (const Case& c : cases) {
    TestGame game;
    game.state.hit_points = c.hit_points;
    game.state.points = c.points;
    // An empty line gives read_command something to read; only the prompt printed before it is
    // checked.
    game.terminal.add_input("");
    game.printed();
    read_command(game.state, game.console);
    EXPECT_EQ(game.printed().front(), c.prompt);
  }
}

// The loop notices the end only where a description pass would begin: after QUIT the player may
// go on typing (SC still answers), and L then runs the end sequence instead of describing the
// room, and the loop returns its exit status.
TEST(TurnLoop, EndsWhereTheNextDescriptionWouldBegin) {
  TestGame game;
  const std::string directory = testing::make_temporary_directory();
  // The end of the game works with the high-score file, so the path leads to a temporary folder
  // that is removed afterwards.
  game.high_scores.path = directory + "/MARROWEN.TXT";
  for (const char* line : {"QUIT", "SC", "L"}) game.terminal.add_input(line);
  EXPECT_EQ(run_turn_loop(game.state, game.console, game.high_scores), 0);
  const auto lines = game.printed();
  testing::remove_directory(directory);
  // Once, for the description before the first command; a second would mean that L described the
  // room again.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "You are in the courtyard of a castle"), 1);
  const auto stats = std::find(lines.begin(), lines.end(), "Your armour is  0 / 9");
  const auto quit = std::find(lines.begin(), lines.end(), "You quit.");
  // The next check reads two rows past this one, so a missing line must stop the test here.
  ASSERT_NE(stats, lines.end());
  EXPECT_EQ(*(stats + 2), "That is the end of your adventure. Type L and then press RETURN");
  // The quit message comes after the reply to SC, so it belongs to the end sequence that L starts
  // and not to the answer to QUIT.
  EXPECT_GT(quit, stats);
  EXPECT_EQ(lines.back(), "Press [RETURN] to finish");
}

}  // namespace
}  // namespace marrowen
