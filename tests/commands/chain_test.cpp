// The command chain as a whole: how words are matched, the monster's block, the order in which the
// stages meet on one line, the guards, the refused verbs, the CAPS LOCK notice and the death check.
#include <gtest/gtest.h>

#include "commands/command_game.h"
#include "commands/dispatch.h"

namespace marrowen::testing {
namespace {

const Lines kCapsLock = {"", "Please use CAPS LOCK throughout this game."};

TEST(CommandChain, WordsMatchTheWholeLineOrItsLeadingCharacters) {
  struct Case {
    int room;
    int item;  // carried besides NOTHING, 0 for none
    const char* line;
    Lines printed;
    int room_after;
  };
  const Case cases[] = {
      // Whole-line words: any extra character fails.
      {.room = room::kCourtyard, .item = 0, .line = "N", .printed = {}, .room_after = 2},
      {.room = room::kCourtyard, .item = 0, .line = "S", .printed = {}, .room_after = 4},
      {.room = room::kCourtyard, .item = 0, .line = "W", .printed = {}, .room_after = 5},
      {.room = room::kCourtyard, .item = 0, .line = "E", .printed = {}, .room_after = 3},
      {.room = room::kCourtyard, .item = 0, .line = "N ", .printed = {}, .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "NORTH", .printed = {}, .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "n", .printed = kCapsLock, .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "HELP ", .printed = {}, .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "SC ", .printed = {}, .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "KILL MERLIN ", .printed = {}, .room_after = 1},
      {.room = room::kCourtyard,
       .item = 0,
       .line = "KI MERLIN",
       .printed = {"He wouldn't like it..."},
       .room_after = 1},
      {.room = room::kEmptyRoad,
       .item = item::kRedScroll,
       .line = "RECITE RED ",
       .printed = {},
       .room_after = 22},
      // Leading characters: what follows is ignored, a shorter line fails.
      {.room = room::kCourtyard,
       .item = 0,
       .line = "GET",
       .printed = {"You pick up the AXE"},
       .room_after = 1},
      {.room = room::kCourtyard,
       .item = 0,
       .line = "GETTING THE AXE",
       .printed = {"You pick up the AXE"},
       .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "GE", .printed = {}, .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "get", .printed = kCapsLock, .room_after = 1},
      {.room = room::kEmptyRoad,
       .item = item::kAxe,
       .line = "DROP 9",
       .printed = {"You drop the AXE"},
       .room_after = 22},
      {.room = room::kEmptyRoad,
       .item = item::kAxe,
       .line = "DROP",
       .printed = {},
       .room_after = 22},
      {.room = room::kEmptyRoad,
       .item = item::kAxe,
       .line = "DROP9",
       .printed = {},
       .room_after = 22},
      // A line that matches nothing prints nothing.
      {.room = room::kCourtyard, .item = 0, .line = "XYZZY", .printed = {}, .room_after = 1},
      {.room = room::kCourtyard, .item = 0, .line = "", .printed = {}, .room_after = 1},
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(c.room);
    if (c.item != 0) game.holding({c.item});
    EXPECT_EQ(game.dispatch(c.line), c.printed) << '"' << c.line << '"';
    EXPECT_EQ(game.state.current_room, c.room_after) << '"' << c.line << '"';
  }
}

TEST(CommandChain, MonsterStopsEveryLineThatBeginsWithItsRoomsPrefix) {
  struct Case {
    int room;
    const char* line;
  };
  // Prefixes of one to four characters: E, GET, G, R, REC, U.
  const Case blocked[] = {{.room = room::kEastGate, .line = "E"},
                          {.room = room::kEastGate, .line = "EX 4"},
                          {.room = room::kEastGate, .line = "EAT"},
                          {.room = room::kEastGate, .line = "EXAM"},
                          {.room = room::kHallway, .line = "GET"},
                          {.room = room::kHallway, .line = "GETAXE"},
                          {.room = room::kFortressPassage, .line = "GO"},
                          {.room = room::kFortressPassage, .line = "GET"},
                          {.room = room::kMagicForest, .line = "REC"},
                          {.room = room::kMagicForest, .line = "READ"},
                          {.room = room::kMagicForest, .line = "RUB"},
                          {.room = room::kBottomlessPit, .line = "REC"},
                          {.room = room::kBottomlessPit, .line = "RECITE RED"},
                          {.room = room::kRopeBridge, .line = "U"},
                          {.room = room::kRopeBridge, .line = "UNLOCK"}};
  for (const Case& c : blocked) {
    CommandGame game;
    game.in(c.room).holding({item::kRedScroll});
    const float hit_points = game.state.hit_points;
    EXPECT_EQ(game.dispatch(c.line), (Lines{game.monster_name(c.room) + " stops you!"}))
        << c.room << " " << c.line;
    EXPECT_EQ(game.state.current_room, c.room) << c.line;
    EXPECT_EQ(game.state.hit_points, hit_points) << c.line;
    EXPECT_EQ(game.state.command, "") << c.line;
  }

  // The stages that do not read the line still run after a block.
  CommandGame water;
  water.in(room::kLairEntrance);
  EXPECT_EQ(water.dispatch("W"),
            (Lines{"a water guardian stops you!",
                   "It's not sensible to be underwater without a diving suit.",
                   "You are underwater without a diving suit - you suffer 4HPs damage!"}));
  EXPECT_EQ(water.state.hit_points, 96);

  CommandGame game;
  game.in(room::kEastGate);
  EXPECT_EQ(game.dispatch("N"), Lines{});    // not the prefix: a wall
  EXPECT_EQ(game.dispatch("e"), kCapsLock);  // lower case is not the prefix either
  game.room(room::kEastGate).monster = 0;
  EXPECT_EQ(game.dispatch("E"), Lines{});
  EXPECT_EQ(game.state.current_room, 8);
}

TEST(CommandChain, RoomZeroStopsAnyLineAndThenLeadsBackToMerlin) {
  for (const char* line : {"N", "", "n", "REC"}) {
    CommandGame game;
    game.in(0);
    // The line is emptied by the block, so even a lower-case line brings no notice.
    EXPECT_EQ(game.dispatch(line), Lines{"an elf stops you!"}) << '"' << line << '"';
    EXPECT_EQ(game.state.current_room, room::kCourtyard) << line;
  }
}

TEST(CommandChain, StagesMeetInTheirOrderOnOneLine) {
  {
    // EX reads "4" from the end of EXAMINE 4; the EXAM hint follows.
    CommandGame game;
    game.in(room::kEmptyRoad);
    EXPECT_EQ(
        game.dispatch("EXAMINE 4"),
        (Lines{"", "You examine the MORNING STAR", "It can be used as a weapon of strength  16 .",
               "Use READ to examine things in brown type, EX <n> for objects."}));
  }
  {
    // RECITE alone is short enough to be REC, and names no scroll.
    CommandGame game;
    game.in(room::kEmptyRoad).holding({item::kRedScroll});
    EXPECT_EQ(game.dispatch("RECITE"), Lines{});
    EXPECT_EQ(game.state.current_room, room::kCourtyard);
    EXPECT_EQ(game.state.carried[item::kRedScroll], 1);
  }
  {
    // The refused GET turns the line into "X", so the second GET stage does not take it; the
    // cake is eaten all the same.
    CommandGame game;
    game.in(room::kMagicHouse).holding({item::kBlueScroll, item::kCake});
    EXPECT_EQ(game.dispatch("GET"),
              (Lines{"You can't hold more than one BLUE SCROLL at once.",
                     "You eat the cake - it looked too delicious to leave!!"}));
    EXPECT_EQ(game.room(room::kMagicHouse).object, item::kBlueScroll);
    EXPECT_EQ(game.state.command, "X");
  }
  {
    // KILL MERLIN spares Merlin, then attacks the room's monster with NOTHING.
    CommandGame game;
    game.in(room::kHallway);
    const Lines printed = game.dispatch("KILL MERLIN");
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[0], "He wouldn't like it...");
    EXPECT_EQ(printed[1], "You attack an elf with NOTHING");
    EXPECT_EQ(game.state.foe, monster::kElf);
  }
  {
    // The cake is eaten on the line that picked it up.
    CommandGame game;
    game.in(room::kFountain);
    game.random.script({0.99});
    EXPECT_EQ(
        game.dispatch("GET"),
        (Lines{"You pick up the CAKE", "You eat the cake - it looked too delicious to leave!!"}));
    EXPECT_EQ(game.state.hit_points, 129);
    EXPECT_EQ(game.state.carried[item::kCake], 0);
    EXPECT_EQ(game.room(room::kFountain).object, 0);
  }
}

TEST(CommandChain, GuardsRunInTheirOrderOnEveryLine) {
  const std::string kNotSensible = "It's not sensible to be underwater without a diving suit.";
  const std::string kDamage = "You are underwater without a diving suit - you suffer 4HPs damage!";
  {
    // A refused move into the water costs nothing; with the suit the move is made.
    CommandGame game;
    game.in(room::kBeach);
    EXPECT_EQ(game.dispatch("W"), Lines{kNotSensible});
    EXPECT_EQ(game.state.current_room, room::kBeach);
    EXPECT_EQ(game.state.hit_points, 100);
    game.holding({item::kDivingSuit});
    EXPECT_EQ(game.dispatch("W"), Lines{});
    EXPECT_EQ(game.state.current_room, room::kUnderTheOcean);
    EXPECT_EQ(game.state.hit_points, 100);
  }
  {
    // Standing in the water without the suit hurts on every line, the empty one included, and
    // REC still leads out after the damage.
    CommandGame game;
    game.in(room::kOceanFloor);
    EXPECT_EQ(game.dispatch("N"), (Lines{kNotSensible, kDamage}));
    EXPECT_EQ(game.state.current_room, room::kOceanFloor);
    EXPECT_EQ(game.dispatch(""), (Lines{kNotSensible, kDamage}));
    EXPECT_EQ(game.dispatch("REC"), (Lines{kNotSensible, kDamage}));
    EXPECT_EQ(game.state.current_room, room::kCourtyard);
    EXPECT_EQ(game.state.hit_points, 88);
  }
  {
    // Off the map first, then the water of the room stepped back to.
    CommandGame game;
    game.in(room::kOceanFloor);
    game.room(room::kOceanFloor).exits[kNorth] = 116;
    EXPECT_EQ(game.dispatch("N"), (Lines{"Room under construction :-(", kNotSensible, kDamage}));
    EXPECT_EQ(game.state.current_room, room::kOceanFloor);
  }
  {
    // The dark keeps the player out without the lantern, and in place without damage.
    CommandGame game;
    game.in(room::kSiriusChamber);
    game.room(room::kSiriusChamber).monster = 0;
    EXPECT_EQ(game.dispatch("E"), Lines{"It's too dark that way without a light."});
    EXPECT_EQ(game.state.current_room, room::kSiriusChamber);
    game.in(room::kSiriusInnerChamber);
    EXPECT_EQ(game.dispatch(""), Lines{"It's too dark that way without a light."});
    EXPECT_EQ(game.state.current_room, room::kSiriusInnerChamber);
    EXPECT_EQ(game.state.hit_points, 100);
    game.in(room::kSiriusChamber).holding({item::kLantern});
    EXPECT_EQ(game.dispatch("E"), Lines{});
    EXPECT_EQ(game.state.current_room, room::kSiriusInnerChamber);
  }
}

TEST(CommandChain, EmptyLineStillRunsTheStagesWithoutAWord) {
  CommandGame game;
  game.in(room::kOceanFloor).holding({item::kFish});
  game.state.hit_points = 3;
  game.random.script({0.0});
  EXPECT_EQ(game.dispatch(""),
            (Lines{"It's not sensible to be underwater without a diving suit.",
                   "You are underwater without a diving suit - you suffer 4HPs damage!",
                   "You eat the fish - pity there were no chips..."}));
  // 3 - 4 + 45: dead for a moment, alive at the death check.
  EXPECT_EQ(game.state.hit_points, 44);
  EXPECT_EQ(game.state.game_over, GameOver::kPlaying);
  EXPECT_EQ(game.dispatch(""),
            (Lines{"It's not sensible to be underwater without a diving suit.",
                   "You are underwater without a diving suit - you suffer 4HPs damage!"}));
  game.state.hit_points = 2;
  game.dispatch("");
  EXPECT_EQ(game.state.hit_points, -2);
  EXPECT_EQ(game.state.game_over, GameOver::kDied);
}

TEST(CommandChain, DeathCheckKeepsGameOverInStepWithHitPoints) {
  struct Case {
    float hit_points;
    GameOver before;
    GameOver after;
  };
  const Case cases[] = {
      {.hit_points = 0, .before = GameOver::kPlaying, .after = GameOver::kDied},
      {.hit_points = -3, .before = GameOver::kPlaying, .after = GameOver::kDied},
      {.hit_points = 0.5f, .before = GameOver::kPlaying, .after = GameOver::kPlaying},
      {.hit_points = 5, .before = GameOver::kDied, .after = GameOver::kPlaying},
      {.hit_points = 0, .before = GameOver::kDied, .after = GameOver::kDied},
      {.hit_points = 5, .before = GameOver::kQuit, .after = GameOver::kQuit},
      {.hit_points = -1, .before = GameOver::kQuit, .after = GameOver::kQuit}};
  for (const Case& c : cases) {
    CommandGame game;
    game.in(room::kEmptyRoad);
    game.state.hit_points = c.hit_points;
    game.state.game_over = c.before;
    game.dispatch("");
    EXPECT_EQ(game.state.game_over, c.after) << c.hit_points << " " << static_cast<int>(c.before);
  }
}

TEST(CommandChain, VerbsOfOtherGamesAreRefusedByName) {
  const std::string kLong = "That won't work in Marrowen. Type HELP for more info.";
  const std::string kShort = "That won't work in Marrowen.";
  struct Case {
    const char* line;
    Lines printed;
  };
  const Case cases[] = {{.line = "TAKE AXE", .printed = {kLong}},
                        {.line = "MOVE", .printed = {kLong}},
                        {.line = "STOP", .printed = {kLong}},
                        {.line = "SAVE GAME", .printed = {kLong}},
                        {.line = "WEAR", .printed = {kLong}},
                        {.line = "OPEN DOOR", .printed = {kLong}},
                        {.line = "THROW AXE", .printed = {kShort}},
                        {.line = "USE", .printed = {kShort}},
                        {.line = "RUB LAMP", .printed = {kShort}},
                        {.line = "INVENTORY", .printed = {kShort}},
                        {.line = "PUT", .printed = {kShort}},
                        {.line = "TAK", .printed = {}},
                        {.line = "US", .printed = {}},
                        {.line = "take axe", .printed = kCapsLock}};
  for (const Case& c : cases) {
    CommandGame game;
    game.in(room::kEmptyRoad);
    EXPECT_EQ(game.dispatch(c.line), c.printed) << c.line;
  }
}

TEST(CommandChain, CapsLockNoticeOnceInItsColours) {
  CommandGame game;
  game.in(room::kEmptyRoad);
  game.console.set_colour(3);
  const auto rows = game.dispatch_rows("look around");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].colour_of("Please use"), 3);
  EXPECT_EQ(rows[1].colour_of("CAPS LOCK"), 25);
  EXPECT_EQ(rows[1].colour_of(" throughout"), 7);
  EXPECT_EQ(game.console.colour(), 7);
  // Upper case around one small letter is enough.
  EXPECT_EQ(game.dispatch("GEt"), kCapsLock);
}

TEST(CommandChain, KillTakesItsNumberAndAttacksOnlyWithACarriedItem) {
  struct Case {
    int room;
    int item;
    const char* line;
    const char* attack = nullptr;  // the first line printed, or none
  };
  const Case cases[] = {
      {.room = room::kHallway,
       .item = item::kAxe,
       .line = "KILL 9",
       .attack = "You attack an elf with AXE"},
      {.room = room::kHallway, .item = 0, .line = "KILL 9"},             // not carried
      {.room = room::kEmptyRoad, .item = item::kAxe, .line = "KILL 9"},  // no monster
      {.room = room::kHallway, .item = 0, .line = "KI", .attack = "You attack an elf with NOTHING"},
      // "L9" reads as 0
      {.room = room::kHallway,
       .item = item::kAxe,
       .line = "KILL9",
       .attack = "You attack an elf with NOTHING"},
      // Two characters give -9..99; numbers outside the item table are never carried.
      {.room = room::kHallway, .item = 0, .line = "KILL 99"},
      {.room = room::kHallway, .item = 0, .line = "KILL -5"},
      {.room = room::kEastGate,
       .item = item::kAxe,
       .line = "KILL 9",
       .attack = "You attack a gatecrusher with AXE"},
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(c.room);
    if (c.item != 0) game.holding({c.item});
    const float monster = game.room(c.room).monster;
    const Lines printed = game.dispatch(c.line);
    if (c.attack == nullptr) {
      EXPECT_EQ(printed, Lines{}) << c.room << " " << c.line;
      EXPECT_EQ(game.state.foe, 0) << c.line;
    } else {
      ASSERT_FALSE(printed.empty()) << c.line;
      EXPECT_EQ(printed[0], c.attack) << c.line;
      EXPECT_EQ(game.state.foe, monster) << c.line;
    }
  }
}

TEST(CommandChain, KillHandsTheLineToTheFight) {
  // NOTHING has no strength: the fight refuses at once, which costs one hit point.
  CommandGame game;
  game.in(room::kHallway);
  EXPECT_EQ(game.dispatch("KI"),
            (Lines{"You attack an elf with NOTHING", "This isn't a weapon for fighting with!",
                   "You wimp out! Lose 1HP"}));
  EXPECT_EQ(game.state.hit_points, 99);
}

TEST(CommandChain, DeveloperStepRunsOnlyInImmortalModeAfterTheMoves) {
  {
    CommandGame game;
    game.in(room::kEmptyRoad);
    game.state.player_name = "WABEK";
    EXPECT_EQ(game.dispatch("GOTO 45"), Lines{});
    EXPECT_EQ(game.state.current_room, room::kEmptyRoad);  // not immortal: GOTO is no command
    game.state.immortal = true;
    game.dispatch("GOTO 45");
    EXPECT_EQ(game.state.current_room, room::kFortressPassage);
  }
  {
    // U climbs first, then marks the room it led to as underwater; the guards have already run
    // on this line and meet the water on the next.
    CommandGame game;
    game.in(room::kPillarFoot);
    game.state.player_name = "WABEK";
    game.state.immortal = true;
    EXPECT_EQ(game.dispatch("U"), Lines{});
    EXPECT_EQ(game.state.current_room, room::kPillarTop);
    EXPECT_EQ(game.room(room::kPillarTop).feature, kFeatureUnderwater);
    EXPECT_EQ(game.room(room::kPillarFoot).feature, kFeatureUp);
  }
  {
    // The developer name without the confirmation: the move is undone at the marker check.
    CommandGame game;
    game.in(room::kCourtyard);
    game.state.player_name = "WABEK472 ";
    game.state.immortal = true;
    game.state.hit_points = 1000;
    EXPECT_EQ(game.dispatch("N"), Lines{"You're never an immortal!!!!"});
    EXPECT_EQ(game.state.current_room, room::kCourtyard);
    EXPECT_FALSE(game.state.immortal);
    EXPECT_EQ(game.state.hit_points, 100);
  }
}

}  // namespace
}  // namespace marrowen::testing
