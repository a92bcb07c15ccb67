// READ and TALK, HELP, SC, CON, EX and the EXAM hint through the command chain.
#include <gtest/gtest.h>

#include "commands/command_game.h"

namespace marrowen::testing {
namespace {

// Checks the commands that tell the player something: the text they print, its colour, and the
// colour the console is left with. A test first places the player with in(), then sets items or
// figures where the answer depends on them, and only then sends a line. dispatch() is enough where
// the text alone matters, while dispatch_rows() also gives the colours. joined() strings the rows
// together with no separator, so a message broken over several screen rows can be compared with
// one plain string.
std::string joined(const std::vector<ScreenRow>& rows) {
  std::string text;
  for (const ScreenRow& row : rows) text += row.text;
  return text;
}

// Each room answers one verb at most. The fountain's notice answers READ but not TALK, and the man
// at kGreenbow the reverse. Words after the verb do not matter, as in READ SIGN, but a shortened
// verb such as REA is not accepted.
TEST(Information, ReadAndTalkAnswerOnlyTheRightVerb) {
  struct Case {
    int room;
    const char* line;
    const char* text;  // null: nothing printed
  };
  const Case cases[] = {
      {.room = room::kFountain,
       .line = "READ",
       .text = "Type EX <object number> to examine something"},
      {.room = room::kFountain,
       .line = "READ SIGN",
       .text = "Type EX <object number> to examine something"},
      {.room = room::kFountain, .line = "TALK", .text = nullptr},  // a notice does not talk
      {.room = room::kFountain, .line = "REA", .text = nullptr},
      {.room = room::kGreenbow,
       .line = "TALK TO HIM",
       .text = "Life is like a box of chocolates. Oh - and type REC to go back to Merlin"},
      {.room = room::kGreenbow, .line = "READ", .text = nullptr},
      {.room = room::kEmptyRoad, .line = "READ", .text = nullptr},  // no notice here
      {.room = room::kCourtyard,
       .line = "TALK",
       .text =
           "Type L or LOOK to see where you are. Pick up things with GET. Type KILL <weapon "
           "number> "
           "to kill. Come back to me if you're low on H (hit points). Type QUIT then L to stop."},
  };
  for (const Case& c : cases) {
    // A new game for each case, so no colour or state left by one answer can affect the next.
    CommandGame game;
    game.in(c.room);
    const auto rows = game.dispatch_rows(c.line);
    // The silent cases end here, because the colour checks below need at least one row.
    if (c.text == nullptr) {
      EXPECT_TRUE(rows.empty()) << c.room << " " << c.line;
      continue;
    }
    EXPECT_EQ(joined(rows), c.text) << c.room << " " << c.line;
    // The comparison above only records a failure and goes on, so this must stop the test before
    // front() is called on an empty list.
    ASSERT_FALSE(rows.empty());
    // The message starts in colour 10, and the console is back at 7 afterwards, so later output
    // does not inherit the message's colour.
    EXPECT_EQ(rows.front().colours.front(), 10) << c.line;
    EXPECT_EQ(game.console.colour(), 7);
  }
}

// HELP is asked for twice in one game, first without and then with the ARMOUR, so the two expected
// texts differ by the hint alone.
TEST(Information, HelpLeavesOutTheArmourHintWhenTheArmourIsCarried) {
  const Lines full = {
      "Type L or LOOK to see where you are. Pick up things with GET.",
      "Type REC to come back to Merlin if you're low on hit points (H).",
      "Type READ to read signs or examine doors.",
      "Type TALK to talk to people in brown text.",
      "KILL n      uses weapon n to kill anyone in yellow text.",
      "            e.g. if you have the AXE[ 9 ] type KILL 9",
      "Type RECITE colour to use magic scrolls. e.g. RECITE RED",
      "Type DROP <object number> to drop something. e.g. DROP 9",
      "Type SC to find out stats about yourself or CON to see a monster's stats.",
      "Get armour to reduce monster damage during a fight.",
      "Type EX <object number> to examine something. e.g. EX 4",
      "Type UNLOCK - when you think it's appropriate!",
      "The order of weapon strength is :",
      "OBLITERATE > crush > pound > slash > hit > knock > slap > miss",
      "Type EAT to eat all food you're carrying. Type QUIT, then L to quit.",
      "You cannot save the game at any time. Type HELP to see this info at any time."};
  CommandGame game;
  game.in(room::kEmptyRoad);
  const auto rows = game.dispatch_rows("HELP");
  // This has to stop the test on a mismatch, since the loop uses the same index for both lists.
  ASSERT_EQ(rows.size(), full.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].text, full[r]);
    EXPECT_EQ(rows[r].colours.front(), 12) << r;
  }
  // Unlike READ and TALK, HELP does not put the colour back: 12 stays set after the last line.
  EXPECT_EQ(game.console.colour(), 12);

  Lines without_hint = full;
  // Index 9 is the tenth line, "Get armour to reduce monster damage during a fight." A line added
  // to or removed from the list above it shifts this index.
  without_hint.erase(without_hint.begin() + 9);
  game.holding({item::kArmour});
  EXPECT_EQ(game.dispatch("HELP"), without_hint);
}

// The first figure is the level's threshold less the points held. At level 3 with 100 points it is
// 41, so that threshold is 141. The expected strings also fix the spacing, with two blanks on
// either side of a positive number.
TEST(Information, ScoreShowsTheMissingPointsAndTheFigures) {
  CommandGame game;
  game.in(room::kEmptyRoad);
  EXPECT_EQ(game.dispatch("SC"),
            (Lines{"You require  46  more to level.", "Your Hitroll is  0 / 1000",
                   "Your armour is  0 / 9", "For:  0  v  0  :Against"}));

  game.state.level = 3;
  game.state.points = 100;
  game.state.hit_roll = 65;
  game.state.hits_for = 12;
  game.state.hits_against = 7;
  EXPECT_EQ(game.dispatch("SC"),
            (Lines{"You require  41  more to level.", "Your Hitroll is  65 / 1000",
                   "Your armour is  0 / 9", "For:  12  v  7  :Against"}));

  // The last level has no next threshold: the last one stands in for it.
  game.state.level = 47;
  // With 20000 points the answer is -499, so the threshold in use is 19501. The minus sign takes
  // the place of one of the two blanks before the number.
  game.state.points = 20000;
  EXPECT_EQ(game.dispatch("SC").front(), "You require -499  more to level.");
}

// Both pieces together give 4. Item 6 is the ARMOUR, and dropping it leaves 1, so the ARMOUR
// counts for 3 and the STAR SHIELD for 1. The empty road matters, because DROP needs a room with
// no object in it.
TEST(Information, ArmourCountsFromTheNextLine) {
  CommandGame game;
  game.in(room::kEmptyRoad).holding({item::kArmour, item::kStarShield});
  EXPECT_EQ(game.obey("SC").at(2), "Your armour is  4 / 9");
  game.obey("DROP 6");
  EXPECT_EQ(game.obey("SC").at(2), "Your armour is  1 / 9");
}

TEST(Information, ConShowsTheMonstersFigures) {
  CommandGame game;
  game.in(room::kHallway);
  const Lines printed = game.dispatch("CONSIDER");
  // Guards the index on the next line, and shows that the longer word CONSIDER works as CON does.
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "an elf has  15  hit points and his weapon can slap you.");
  game.in(room::kEmptyRoad);
  // With no monster in the room, CON prints nothing at all, not even an empty line.
  EXPECT_EQ(game.dispatch("CON"), Lines{});
}

// The items are never given to the player, so EX describes them without their being carried. The
// lines keep a fixed order: weapon strength, then bonus or armour, then carried or worn, then the
// unlocking or magic remark. An item gets just the lines that apply, so the AXE has its strength
// and nothing more.
TEST(Information, ExamineTellsWhatAnItemIs) {
  struct Case {
    const char* line;
    Lines printed;
  };
  const std::string kCarried = "It is an object that can be carried.";
  // Numbers 1 and up to 40 name an item, while 0, 41, -5 and a missing number print nothing. The
  // hint depends on the word instead: EXAMINE 4 describes the item and adds the hint, EXAM alone
  // gives the hint, and EX alone gives neither.
  const Case cases[] = {
      {.line = "EX 11",
       .printed = {"", "You examine the KEY", "It can be used as a weapon of strength  2 .",
                   kCarried, "It looks like it might UNLOCK something."}},
      {.line = "EX 6",
       .printed = {"", "You examine the ARMOUR", "It can be used as a weapon of strength  2 .",
                   "It adds to your armour.", "It is worn, rather than carried."}},
      {.line = "EX 14",
       .printed = {"", "You examine the RED SCROLL", kCarried, "It has a magic feel about it."}},
      {.line = "EX 9",
       .printed = {"", "You examine the AXE", "It can be used as a weapon of strength  9 ."}},
      {.line = "EX 10",
       .printed = {"", "You examine the CUP OF JUSTICE",
                   "It can be used as a weapon of strength  2 .",
                   "It gives you bonus points at the end.", kCarried}},
      {.line = "EX 17",
       .printed = {"", "You examine the DIAMOND RING", "It adds to your armour.",
                   "It is worn, rather than carried."}},
      {.line = "EX 40", .printed = {"", "You examine the THE ASHES", kCarried}},
      {.line = "EXAMINE 4",
       .printed = {"", "You examine the MORNING STAR",
                   "It can be used as a weapon of strength  16 .",
                   "Use READ to examine things in brown type, EX <n> for objects."}},
      {.line = "EX 0", .printed = {}},
      {.line = "EX 41", .printed = {}},
      {.line = "EX -5", .printed = {}},
      {.line = "EX", .printed = {}},
      {.line = "EXAM",
       .printed = {"Use READ to examine things in brown type, EX <n> for objects."}},
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(room::kEmptyRoad);
    EXPECT_EQ(game.dispatch(c.line), c.printed) << c.line;
  }

  CommandGame game;
  game.in(room::kEmptyRoad);
  const auto rows = game.dispatch_rows("EX 11");
  // Five rows are needed before rows[1] may be read. Row 0 is the blank line, so the colour checks
  // begin with the title.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].colours.front(), 7);
  // The title is in 7 and the details are in 6, which also stays set on the console afterwards.
  for (size_t r = 2; r < rows.size(); ++r) EXPECT_EQ(rows[r].colours.front(), 6) << r;
  EXPECT_EQ(game.console.colour(), 6);
}

}  // namespace
}  // namespace marrowen::testing
