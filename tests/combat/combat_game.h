// A whole game for the fight tests: the player stands in a room with a chosen foe and weapon,
// and the random values are scripted so that each chance lands or fails as the test says.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/fight.h"
#include "support/test_game.h"

namespace marrowen::testing {

// A value of r for which the one-in-N chance happens.
inline double hit(double n) { return 1.5 / n; }
// A value of r for which no one-in-N chance happens, for every N of 4 or more.
inline constexpr double kMiss = 0.5;
// The spare value after a script (see CombatGame::script).
inline constexpr double kSpare = 0.5;
// A value of r for which draw(n) gives k.
inline double pick(int k, int n) { return (k + 0.5) / n; }

struct CombatGame : TestGame {
  CombatGame() { printed(); }

  // Puts `monster` in the hallway (room 2) as the foe, and the player there with `weapon`, as KILL
  // leaves them.
  CombatGame& against(int monster, int weapon) {
    in(room::kHallway);
    room(room::kHallway).monster = static_cast<float>(monster);
    state.foe = static_cast<float>(monster);
    state.carried[static_cast<size_t>(weapon)] = 1;
    this->weapon = weapon;
    return *this;
  }
  // Gives the elf (monster 1) other numbers, for a foe made to measure.
  CombatGame& against_elf_with(float hit_points, float weapon, int player_weapon) {
    state.monsters[monster::kElf].hit_points = hit_points;
    state.monsters[monster::kElf].weapon = weapon;
    return against(monster::kElf, player_weapon);
  }

  // Serves `values` as the next random values, followed by one spare value; after them the real
  // generator would go on unseen. expect_script_used() checks that exactly the values given were
  // drawn: none left over, and no draw beyond them (the spare is still there).
  void script(std::vector<double> values) {
    values.push_back(kSpare);
    random.script(std::move(values));
  }
  void expect_script_used() {
    EXPECT_EQ(random.scripted_left(), 1u)
        << (random.scripted_left() == 0 ? "more draws than scripted" : "scripted values left over");
  }

  // The whole fight on the scripted values; the rows it printed, with their colours.
  std::vector<ScreenRow> fight(std::vector<double> values) {
    printed();
    script(std::move(values));
    run_fight(state, console, weapon);
    expect_script_used();
    std::vector<ScreenRow> rows = terminal.rows();
    terminal.forget();
    return rows;
  }

  int weapon = 0;  // the item that KILL named
};

}  // namespace marrowen::testing
