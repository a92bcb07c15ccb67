#include "combat/scoring.h"

#include <array>
#include <string_view>

#include "console/numbers.h"

namespace marrowen {

namespace {

struct LevelRise {
  std::string_view message;
  double extra;  // added to the gain
};

// The fourth rise gives the plain gain again, like the first.
constexpr std::array<LevelRise, 4> kLevelRises{{
    {"You rise a level!", 0},
    {"You rise another level!", 4},
    {"You rise a third level!", 5},
    {"You rise a fourth level!", 0},
}};

// Whether the points lie strictly above the threshold of the next level. At the top of the table
// there is no next level and so no rise.
bool next_level_reached(const GameState& state) {
  const double next = static_cast<double>(state.level) + 1;
  if (!is_row(next, kLevelCount)) return false;
  return state.level_thresholds[static_cast<size_t>(to_index(next))] < state.points;
}

}  // namespace

double kill_score_of(const GameState& state, int monster) {
  if (!is_row(monster, kMonsterCount)) return 0;
  const MonsterStats row = state.monster_stats(monster);
  const double hp = row.hit_points;
  const double weapon = row.weapon;
  const double points = row.points;
  return integer_part(0.5 * (kHitPointWeight * hp + weapon * weapon + points));
}

double draw_level_gain(const GameState& state, RandomSource& random) {
  const double level = state.level;
  return 10 + draw(random, level) + level / 4;
}

void level_check(GameState& state, Console& console, double gain) {
  for (const LevelRise& rise : kLevelRises) {
    if (!next_level_reached(state)) break;
    state.level = stored_sum(state.level, 1);
    console.set_colour(12);
    console.print_text(rise.message);
    console.end_line();
    state.hit_points = stored_sum(state.hit_points, gain + rise.extra);
  }
  if (state.level > 29 && state.carried[item::kSpiral] == 1 && !state.knight) {
    console.set_colour(3);
    console.print_text("You have become a Knight of Justice!");
    console.end_line();
    state.hit_points = stored_sum(state.hit_points, 20);
    state.hit_roll = stored_sum(state.hit_roll, 25);
    state.knight = true;
  }
}

}  // namespace marrowen
