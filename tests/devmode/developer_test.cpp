// The developer mode: the confirmation command, the marker check that ends an unconfirmed mode,
// and CREATE, GOTO, U, OBJ and CALC.
#include "devmode/developer.h"

#include <gtest/gtest.h>

#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::Lines;
namespace room = testing::room;

constexpr const char* kNeverImmortal = "You're never an immortal!!!!";

// A game started with the developer name code, standing in room 1 after its description.
struct Developer : ::testing::Test {
  Developer() { game.state.described_room = game.state.current_room; }
  // Confirms the mode with the first line, as the developer does.
  void confirm() { ASSERT_EQ(game.obey(kConfirmationCommand), Lines{}); }
  void stand_in(int room) {
    game.state.current_room = static_cast<float>(room);
    game.state.described_room = static_cast<float>(room);
  }
  // The developer step alone on `line`.
  Lines step(const char* line) {
    game.printed();
    game.state.command = line;
    run_developer_commands(game.state, game.console);
    return game.printed();
  }
  Room& room(int number) { return game.state.rooms[static_cast<size_t>(number)]; }

  testing::TestGame game{"WABEK472"};
};

TEST_F(Developer, AnyFirstLineButTheConfirmationEndsTheMode) {
  for (const char* first : {"N", "", "GOTO 45", "72 "}) {
    testing::TestGame fresh("WABEK472");
    fresh.state.described_room = 1;
    ASSERT_EQ(fresh.state.hit_points, 1000);
    const Lines lines = fresh.obey(first);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kNeverImmortal), 1) << first;
    EXPECT_FALSE(fresh.state.immortal) << first;
    EXPECT_EQ(fresh.state.current_room, room::kCourtyard)
        << first;  // the move of this line is undone
    EXPECT_EQ(fresh.state.hit_points, 100) << first;
  }
}

TEST_F(Developer, TheConfirmationKeepsTheModeForGood) {
  confirm();
  EXPECT_EQ(game.state.player_name, "WABEK");
  EXPECT_TRUE(game.state.immortal);
  EXPECT_EQ(game.state.current_room, game.state.described_room);  // no new description
  EXPECT_EQ(game.obey("N"), Lines{});
  EXPECT_NE(game.state.current_room, room::kCourtyard);
  EXPECT_EQ(game.state.hit_points, 1000);

  // Without the developer name code the step never runs, so the two digits do nothing.
  testing::TestGame plain("Ann");
  plain.state.described_room = 1;
  EXPECT_EQ(plain.obey(kConfirmationCommand), Lines{});
  EXPECT_EQ(plain.state.player_name, "Ann ");
}

TEST_F(Developer, GotoTakesTheLastThreeCharacters) {
  confirm();
  struct Case {
    const char* line;
    float room;
  };
  const Case cases[] = {{.line = "GOTO 45", .room = room::kFortressPassage},
                        {.line = "GOTO 105", .room = room::kRopeBridge},
                        {.line = "GOTO 05", .room = room::kArsenal},
                        {.line = "GOTO  5", .room = room::kArsenal},
                        {.line = "GOTO 5", .room = 0},
                        {.line = "GOTO 115", .room = room::kPillarTop},
                        {.line = "GOTO X", .room = 0}};
  for (const Case& c : cases) {
    stand_in(room::kCourtyard);
    EXPECT_EQ(step(c.line), Lines{}) << c.line;
    EXPECT_EQ(game.state.current_room, c.room) << c.line;
  }
}

TEST_F(Developer, GotoOffTheMapIsRefusedAtOnce) {
  confirm();
  for (const char* line : {"GOTO 116", "GOTO 999", "GOTO -5", "GOTO -.5"}) {
    stand_in(room::kCourtyard);
    EXPECT_EQ(step(line), Lines{"Room under construction :-("}) << line;
    EXPECT_EQ(game.state.current_room, room::kCourtyard) << line;
  }
  // The whole command pass goes on without reading outside the map.
  stand_in(room::kCourtyard);
  EXPECT_EQ(game.obey("GOTO 116"), Lines{"Room under construction :-("});
}

TEST_F(Developer, CreateFillsOnlyEmptySlotsWithRows) {
  confirm();
  struct Case {
    const char* line;
    float monster_before, object_before;
    float monster_after, object_after;
  };
  const Case cases[] = {
      {.line = "CREATE 12",
       .monster_before = 7,
       .object_before = 0,
       .monster_after = 7,
       .object_after = 12},
      {.line = "CREATE 12",
       .monster_before = 0,
       .object_before = 0,
       .monster_after = 12,
       .object_after = 12},
      {.line = "CREATE 12",
       .monster_before = 7,
       .object_before = 3,
       .monster_after = 7,
       .object_after = 3},
      {.line = "CREATE 123",
       .monster_before = 0,
       .object_before = 0,
       .monster_after = 23,
       .object_after = 23},
      {.line = "CREATE 7",
       .monster_before = 0,
       .object_before = 0,
       .monster_after = 7,
       .object_after = 7},
      {.line = "CREATE X",
       .monster_before = 0,
       .object_before = 0,
       .monster_after = 0,
       .object_after = 0},
      {.line = "CREATE 45",
       .monster_before = 0,
       .object_before = 0,
       .monster_after = 45,
       .object_after = 0},  // no item row above 40
      {.line = "CREATE 52",
       .monster_before = 0,
       .object_before = 0,
       .monster_after = 0,
       .object_after = 0},  // no monster row above 51
      {.line = "CREATE -5",
       .monster_before = 0,
       .object_before = 0,
       .monster_after = 0,
       .object_after = 0},
  };
  for (const Case& c : cases) {
    stand_in(room::kWineCellar);
    room(room::kWineCellar).monster = c.monster_before;
    room(room::kWineCellar).object = c.object_before;
    step(c.line);
    EXPECT_EQ(room(room::kWineCellar).monster, c.monster_after) << c.line;
    EXPECT_EQ(room(room::kWineCellar).object, c.object_after) << c.line;
  }
}

TEST_F(Developer, UFloodsTheRoomTheOrdinaryUReached) {
  confirm();
  // Room 105 has a way up to room 106; its monster is taken away so that nothing blocks.
  room(room::kRopeBridge).monster = 0;
  stand_in(room::kRopeBridge);
  game.obey("U");
  EXPECT_EQ(game.state.current_room, room::kStarGates);
  EXPECT_EQ(room(room::kStarGates).feature, kFeatureUnderwater);
  EXPECT_EQ(room(room::kRopeBridge).feature, kFeatureUp);
  // Where there is no way up the room the player stands in is flooded; its notice is gone.
  stand_in(room::kCourtyard);
  game.obey("U");
  EXPECT_EQ(game.state.current_room, room::kCourtyard);
  EXPECT_EQ(room(room::kCourtyard).feature, kFeatureUnderwater);
}

TEST_F(Developer, ObjGivesEverythingButTheCup) {
  confirm();
  step("OBJ");
  for (int i = 0; i <= kItemCount; ++i) {
    EXPECT_EQ(game.state.carried[static_cast<size_t>(i)], i == item::kCup ? 0 : 1) << i;
  }
}

TEST_F(Developer, CalcForTheWorldAsLoaded) {
  confirm();
  const auto rows = [&] {
    game.printed();
    game.state.command = "CALC";
    run_developer_commands(game.state, game.console);
    return game.terminal.rows();
  }();
  Lines lines;
  for (const auto& row : rows) lines.push_back(row.text);
  EXPECT_EQ(lines, (Lines{"Total Points Available :  10733 ", "Total Points (Monsters):  12035 ",
                          "Total Points (Points)  :  9445 ", "Total CAKE Available:  6 ",
                          "Total FISH Available:  9 ", "Total RED SCROLL Available:  1 "}));
  EXPECT_EQ(rows[0].colours[0], 9);
  EXPECT_EQ(rows[1].colours[0], 7);
  EXPECT_EQ(rows[3].colours[0], 12);
  EXPECT_EQ(game.console.colour(), 7);
}

TEST_F(Developer, CalcUsesTheSinglePrecisionShareAndRoundsHalvesToEven) {
  // One monster at a time in an otherwise empty world.
  struct Case {
    Monster monster;
    const char* available;
    const char* strength;
  };
  const Case cases[] = {
      {.monster = {"", 90, 8, 0},
       .available = " 48 ",
       .strength = " 95 "},  // 0.35f x 90 lies just below 31.5
      {.monster = {"", 0, 3, 0}, .available = " 4 ", .strength = " 9 "},  // 4.5 goes to 4
      {.monster = {"", 0, 3, 2}, .available = " 6 ", .strength = " 9 "},  // 5.5 goes to 6
      {.monster = {"", 0, 13.1f, -10}, .available = " 81 ", .strength = " 172 "},
  };
  for (const Case& c : cases) {
    for (Room& r : game.state.rooms) r.monster = 0;
    game.state.monsters[1] = c.monster;
    room(room::kArsenal).monster = 1;
    const Lines lines = [&] {
      game.printed();
      show_point_totals(game.state, game.console);
      return game.printed();
    }();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::string("Total Points Available : ") + c.available);
    EXPECT_EQ(lines[1], std::string("Total Points (Monsters): ") + c.strength);
  }
}

}  // namespace
}  // namespace marrowen
