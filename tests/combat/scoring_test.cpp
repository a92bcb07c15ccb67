// Kill scores, the hit-point gain, the four level rises and knighthood.
#include "combat/scoring.h"

#include <gtest/gtest.h>

#include "combat/combat_game.h"

namespace marrowen::testing {
namespace {

// The factor 0.35 is the single-precision one, a little below 0.35: exact decimals would give the
// gatecrusher 87 and Arcturus 297.
TEST(KillScore, ComesFromTheTableNumbersAsStored) {
  // The rows expecting 86 and 296 are the ones that show the rounding: a factor widened to double
  // would turn them into 87 and 297.
  const std::pair<int, double> cases[] = {
      {monster::kElf, 5},      {6, 86}, {50, 296}, {monster::kObiWan, 298}, {37, 607}, {41, 687},
      {monster::kPhoenix, 55},
  };
  CombatGame game;
  for (const auto& [monster, score] : cases) {
    EXPECT_EQ(kill_score_of(game.state, monster), score) << monster;
  }
  // Only state.phoenix changes here, yet the score goes from 55 to 108, so the phoenix's numbers
  // must be read from the state at each call.
  game.state.phoenix = {160, 13.1f, -10};  // its second life
  EXPECT_EQ(kill_score_of(game.state, monster::kPhoenix), 108);
  // Numbers beyond either end of the table score 0 instead of being used as an index.
  EXPECT_EQ(kill_score_of(game.state, kMonsterCount + 1), 0);
  EXPECT_EQ(kill_score_of(game.state, -1), 0);
}

TEST(LevelGain, IsTenPlusADrawOfTheLevelPlusAQuarterOfIt) {
  CombatGame game;
  // 0.0 and 0.999 are the two ends of the draw. At level 1 both draw 0, giving 10 + 0 + 0.25; at
  // level 20 they draw 0 and 19, giving 10 + 0 + 5 = 15 and 10 + 19 + 5 = 34.
  game.script({0.0, 0.999});
  EXPECT_EQ(draw_level_gain(game.state, game.random), 10.25);
  EXPECT_EQ(draw_level_gain(game.state, game.random), 10.25);
  game.state.level = 20;
  // This script has to replace the spare left by the first one: that 0.5 would draw 10 at level 20
  // and give 25 instead of 15.
  game.script({0.0, 0.999});
  EXPECT_EQ(draw_level_gain(game.state, game.random), 15);
  EXPECT_EQ(draw_level_gain(game.state, game.random), 34);
}

TEST(LevelCheck, RisesUpToFourLevelsWithExtrasZeroFourFiveZero) {
  struct Case {
    float level, points;
    float level_after;
    // The sum over all rises of the call, each adding the gain of 10 and its extra: 10, then 10 +
    // 14 = 24, then 24 + 15 = 39, then 39 + 10 = 49.
    float hp_gained;
    Lines printed;
  };
  // One call stops at four rises even if the points reach further: 607 points take level 1 to 5,
  // and a second call would take 5 to 9, where 607 is no longer enough.
  const Case cases[] = {
      {.level = 1, .points = 5, .level_after = 1, .hp_gained = 0, .printed = {}},
      {.level = 1,
       .points = 45,
       .level_after = 1,
       .hp_gained = 0,
       .printed = {}},  // points equal to a threshold do not reach it
      {.level = 1,
       .points = 46,
       .level_after = 2,
       .hp_gained = 10,
       .printed = {"You rise a level!"}},
      {.level = 1,
       .points = 91,
       .level_after = 3,
       .hp_gained = 24,
       .printed = {"You rise a level!", "You rise another level!"}},
      {.level = 1,
       .points = 141,
       .level_after = 4,
       .hp_gained = 39,
       .printed = {"You rise a level!", "You rise another level!", "You rise a third level!"}},
      {.level = 1,
       .points = 607,
       .level_after = 5,
       .hp_gained = 49,
       .printed = {"You rise a level!", "You rise another level!", "You rise a third level!",
                   "You rise a fourth level!"}},
      {.level = 5,
       .points = 607,
       .level_after = 9,
       .hp_gained = 49,
       .printed = {"You rise a level!", "You rise another level!", "You rise a third level!",
                   "You rise a fourth level!"}},
      {.level = 9, .points = 607, .level_after = 9, .hp_gained = 0, .printed = {}},
      {.level = 46,
       .points = 1e6f,
       .level_after = 47,
       .hp_gained = 10,
       .printed = {"You rise a level!"}},
      {.level = 47,
       .points = 1e6f,
       .level_after = 47,
       .hp_gained = 0,
       .printed = {}},  // the top of the table: nothing beyond it is read
  };
  for (const Case& c : cases) {
    CombatGame game;
    game.state.level = c.level;
    game.state.points = c.points;
    // The gain is passed in, so these cases need no scripted random values.
    level_check(game.state, game.console, 10);
    const std::vector<ScreenRow> rows = game.terminal.rows();
    EXPECT_EQ(texts(rows), c.printed) << c.level << " " << c.points;
    for (const ScreenRow& row : rows) EXPECT_EQ(row.colours.front(), 12);
    EXPECT_EQ(game.state.level, c.level_after);
    EXPECT_EQ(game.state.hit_points, 100 + c.hp_gained);
  }
}

// With the gain of level 1 (10.25) the four rises of a superior knight add 10.25, 14.25, 15.25
// and 10.25.
TEST(LevelCheck, AddsTheGainToTheStoredHitPoints) {
  CombatGame game;
  game.state.points = 607;
  game.state.hit_points = 0.5f;
  level_check(game.state, game.console, 10.25);
  // Every term is a multiple of a quarter and exact in single precision, so the total of 50.5 can
  // be compared with EXPECT_EQ.
  EXPECT_EQ(game.state.hit_points, 0.5f + 10.25f + 14.25f + 15.25f + 10.25f);
}

TEST(LevelCheck, KnightsAPlayerAboveLevel29WithTheSpiralOnce) {
  struct Case {
    float level;
    bool spiral;
    bool knighted;
  };
  // The second and third cases each break just one of the two conditions.
  const Case cases[] = {{.level = 30, .spiral = true, .knighted = true},
                        {.level = 29, .spiral = true, .knighted = false},
                        {.level = 30, .spiral = false, .knighted = false}};
  for (const Case& c : cases) {
    CombatGame game;
    game.state.level = c.level;
    game.state.carried[item::kSpiral] = c.spiral ? 1 : 0;
    // Starting from 10 shows that knighthood adds 25 to the hit roll and does not simply set it to
    // 25.
    game.state.hit_roll = 10;
    level_check(game.state, game.console, 10);
    const std::vector<ScreenRow> rows = game.terminal.rows();
    if (!c.knighted) {
      EXPECT_TRUE(rows.empty()) << c.level;
      EXPECT_FALSE(game.state.knight);
      continue;
    }
    // This must be an ASSERT, because rows[0] is read next and would not exist if nothing was
    // printed.
    ASSERT_EQ(texts(rows), Lines{"You have become a Knight of Justice!"});
    EXPECT_EQ(rows[0].colours.front(), 3);
    EXPECT_TRUE(game.state.knight);
    EXPECT_EQ(game.state.hit_points, 120);
    EXPECT_EQ(game.state.hit_roll, 35);

    // Clears the knighthood message, so that the next printed() holds only what the second call
    // writes.
    game.printed();
    level_check(game.state, game.console, 10);
    EXPECT_EQ(game.printed(), Lines{});
    EXPECT_EQ(game.state.hit_points, 120);
  }
}

}  // namespace
}  // namespace marrowen::testing
