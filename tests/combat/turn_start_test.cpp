// The events after a room description: thieves, Merlin's healing and the phoenix.
#include "combat/turn_start.h"

#include <gtest/gtest.h>

#include "combat/combat_game.h"
#include "combat/fight.h"
#include "combat/scoring.h"

namespace marrowen::testing {
namespace {

// Runs the block on `script` (every value used) and returns what it printed.
Lines events(CombatGame& game, std::vector<double> script) {
  game.printed();
  game.script(std::move(script));
  run_turn_start_events(game.state, game.console);
  game.expect_script_used();
  return game.printed();
}

// Room 20 holds a thief and no object. Each block ends with an empty line and draws Merlin's
// flash last (kMiss here).
TEST(TurnStart, AThiefTakesTheGreenScrollFirstAndMayJunkWhatLiesInHisRoom) {
  struct Case {
    const char* what;
    std::vector<int> carried;
    float object;  // in room 20 beforehand
    std::vector<double> script;
    Lines printed;
    int taken;  // the item no longer carried, or 0
    float object_after;
  };
  const Case cases[] = {
      {.what = "the green scroll goes first",
       .carried = {item::kAxe, item::kGreenScroll},
       .object = 0,
       .script = {kMiss, kMiss},
       .printed = {"a thief steals GREEN SCROLL", ""},
       .taken = item::kGreenScroll,
       .object_after = item::kGreenScroll},
      {.what = "stolen and junked in one description",
       .carried = {item::kGreenScroll},
       .object = 0,
       .script = {hit(11), kMiss},
       .printed = {"a thief steals GREEN SCROLL", "a thief junks GREEN SCROLL - it is destroyed!",
                   ""},
       .taken = item::kGreenScroll,
       .object_after = 0},
      {.what = "a weapon can be taken",
       .carried = {item::kAxe},
       .object = 0,
       .script = {pick(item::kAxe, 40), kMiss, kMiss},
       .printed = {"a thief steals AXE", ""},
       .taken = item::kAxe,
       .object_after = item::kAxe},
      {.what = "item 0 comes up: nothing taken",
       .carried = {item::kAxe},
       .object = 0,
       .script = {pick(0, 40), kMiss},
       .printed = {""},
       .taken = 0,
       .object_after = 0},
      {.what = "an object there already: no theft, a junking",
       .carried = {item::kGreenScroll},
       .object = item::kCrossbow,
       .script = {hit(11), kMiss},
       .printed = {"a thief junks CROSSBOW - it is destroyed!", ""},
       .taken = 0,
       .object_after = 0},
      {.what = "an object of strength 2 is never junked",
       .carried = {item::kGreenScroll},
       .object = item::kKey,
       .script = {kMiss},
       .printed = {""},
       .taken = 0,
       .object_after = item::kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombatGame game;
    game.in(room::kThiefsRoad).holding(c.carried);
    game.room(room::kThiefsRoad).object = c.object;
    EXPECT_EQ(events(game, c.script), c.printed);
    EXPECT_EQ(game.room(room::kThiefsRoad).object, c.object_after);
    for (const int item : c.carried) {
      EXPECT_EQ(game.state.carried[static_cast<size_t>(item)], item == c.taken ? 0 : 1) << item;
    }
  }
}

TEST(TurnStart, TheftAndJunkingAreGreen) {
  CombatGame game;
  game.in(room::kThiefsRoad).holding({item::kGreenScroll});
  game.state.carried[item::kNothing] = 0;
  game.script({hit(11), kMiss});
  run_turn_start_events(game.state, game.console);
  const std::vector<ScreenRow> rows = game.terminal.rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].colours.front(), 10);
  EXPECT_EQ(rows[1].colours.front(), 10);
  EXPECT_EQ(game.console.colour(), 7);
  EXPECT_EQ(game.state.carried[item::kNothing], 1);  // given back after the theft
}

// Nothing at all is carried (item 0 dropped): the thief takes nothing and the block goes on.
TEST(TurnStart, AThiefFindsNothingOnAPlayerWhoCarriesNothing) {
  CombatGame game;
  game.in(room::kThiefsRoad);
  game.state.carried[item::kNothing] = 0;
  EXPECT_EQ(events(game, {kMiss}), Lines{""});
  EXPECT_EQ(game.room(room::kThiefsRoad).object, 0);
}

TEST(TurnStart, TheArrivalThievesAreFourMonsters) {
  for (const int monster : {monster::kThief, monster::kIceMiner, monster::kUntouchable,
                            monster::kSquid, monster::kElf, 38}) {
    CombatGame game;
    game.in(room::kHallway).holding({item::kGreenScroll});
    game.room(room::kHallway).monster = static_cast<float>(monster);
    const bool thief = monster != monster::kElf && monster != 38;
    const Lines lines =
        events(game, thief ? std::vector<double>{kMiss, kMiss} : std::vector<double>{kMiss});
    EXPECT_EQ(lines.size(), thief ? 2u : 1u) << monster;
  }
}

// The courtyard sets the hit points to level + 15 + up to 3 when they are below level + 15.
TEST(TurnStart, MerlinHealsAWeakPlayerInHisCourtyard) {
  CombatGame game;
  game.state.hit_points = 10;
  const std::vector<ScreenRow> rows = [&] {
    game.script({0.5, kMiss});
    run_turn_start_events(game.state, game.console);
    game.expect_script_used();
    return game.terminal.rows();
  }();
  ASSERT_EQ(texts(rows),
            (Lines{"Merlin stares at you and utters the words 'Doh! OK I'll heal you a bit'", ""}));
  EXPECT_EQ(rows[0].colours.front(), 10);
  EXPECT_EQ(game.console.colour(), 7);
  EXPECT_EQ(game.state.hit_points, 17.5f);

  game.state.hit_points = 16;
  EXPECT_EQ(events(game, {kMiss}), Lines{""});
  EXPECT_EQ(game.state.hit_points, 16);
  game.in(room::kHallway).state.hit_points = 1;
  game.room(room::kHallway).monster = 0;
  EXPECT_EQ(events(game, {kMiss}), Lines{""});
}

// 6 + level / 2, three times in a game; the chance is drawn every time.
TEST(TurnStart, MerlinsFlashHealsThreeTimesAtMost) {
  CombatGame game;
  game.in(room::kEmptyRoad);
  game.state.level = 10;
  const Lines flash = {
      "Merlin appears in a flash of blue light! He stares at you and utters the words 'hmm...",
      " I feel like healing you a bit'", ""};
  for (int visit = 1; visit <= 4; ++visit) {
    const Lines lines = events(game, {hit(150)});
    EXPECT_EQ(lines.size(), visit <= 3 ? 3u : 1u) << visit;
    EXPECT_EQ(game.state.hit_points, 100 + 11 * std::min(visit, 3));
  }
  EXPECT_EQ(game.state.merlin_visits, 3);
}

// The ashes in a room without a monster: the phoenix rises, stronger each time, four times.
TEST(TurnStart, ThePhoenixRisesFromItsAshesFourTimesAtMost) {
  struct Life {
    float hit_points, weapon, points;
    double kill_score;
    bool steals;
  };
  const Life lives[] = {{160, 13.1f, -10, 108, false},
                        {255, 19.2f, -60, 198, true},
                        {350, 25.3f, -110, 326, true},
                        {445, 31.4f, -160, 490, true}};
  CombatGame game;
  game.in(room::kPillarTop);
  game.room(room::kPillarTop).monster = 0;  // killed in its first life
  for (const Life& life : lives) {
    const std::vector<ScreenRow> rows = [&] {
      game.script({kMiss});
      run_turn_start_events(game.state, game.console);
      game.expect_script_used();
      return game.terminal.rows();
    }();
    ASSERT_EQ(texts(rows), (Lines{"A phoenix rises from the ashes!!", ""}));
    EXPECT_EQ(rows[0].colours.front(), 10);
    EXPECT_EQ(game.console.colour(), 10);
    game.printed();
    const MonsterStats& phoenix = game.state.phoenix;
    EXPECT_EQ(game.room(room::kPillarTop).monster, monster::kPhoenix);
    EXPECT_EQ(phoenix.hit_points, life.hit_points);
    EXPECT_FLOAT_EQ(phoenix.weapon, life.weapon);  // sums of floats, a few units off the literal
    EXPECT_EQ(phoenix.points, life.points);
    EXPECT_EQ(kill_score_of(game.state, monster::kPhoenix), life.kill_score);
    EXPECT_EQ(set_up_fight(game.state, game.console, item::kAxe).steals, life.steals);
    EXPECT_TRUE(set_up_fight(game.state, game.console, item::kAxe).throws_fireballs);
    game.room(room::kPillarTop).monster = 0;  // killed again
  }
  EXPECT_EQ(game.state.phoenix_rebirths, 4);
  EXPECT_EQ(events(game, {kMiss}), Lines{""});
  EXPECT_EQ(game.room(room::kPillarTop).monster, 0);

  // Dropped elsewhere the ashes do not bring it up under another monster.
  CombatGame other;
  other.in(room::kHallway).room(room::kHallway).object = item::kAshes;
  EXPECT_EQ(events(other, {kMiss}), Lines{""});
  other.room(room::kHallway).monster = 0;
  EXPECT_EQ(events(other, {kMiss}), (Lines{"A phoenix rises from the ashes!!", ""}));
}

}  // namespace
}  // namespace marrowen::testing
