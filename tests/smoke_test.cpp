/*
 * Checks a newly built TestGame before any command is played: the player's starting values and the
 * first entries of its carried, item and room tables.
 */
#include <gtest/gtest.h>

#include "support/test_game.h"

namespace marrowen::testing {
namespace {

TEST(NewGame, StartsInTheCourtyardWithTheFirstValues) {
  TestGame game;
  EXPECT_EQ(game.state.current_room, 1);
  EXPECT_EQ(game.state.hit_points, 100);
  EXPECT_EQ(game.state.level, 1);
  EXPECT_EQ(game.state.player_name, "Ann ");
  EXPECT_EQ(game.state.carried[0], 1);
  EXPECT_EQ(game.state.items[0].name, "NOTHING");
  EXPECT_EQ(game.state.rooms[0].monster, 1);
}

}  // namespace
}  // namespace marrowen::testing
