// The word tests of the command chain, and the lookups that the verbs share.
#pragma once

#include <string_view>

#include "console/numbers.h"
#include "world/command_words.h"
#include "world/game_state.h"

namespace marrowen {

// The item number that DROP, EX and KILL take from the last two characters, stored as every
// number of the game is.
inline float item_argument(std::string_view line) {
  return static_cast<float>(number_argument(line, 2));
}

// The row of the monster in the current room, or 0 when there is none. A number that names no
// row of the monster table (only a developer command can store one) counts as no monster, so no
// verb reads outside the table.
inline int monster_here(const GameState& state) {
  return row_or_zero(state.here().monster, kMonsterCount);
}

inline const Monster& monster_row(const GameState& state, int number) {
  return state.monsters[static_cast<size_t>(number)];
}

// The item that a number selects (nearest whole number); the caller has checked the row, for
// instance with carries().
inline const Item& item_row(const GameState& state, double number) {
  return state.items[static_cast<size_t>(to_index(number))];
}

inline float& carried_flag(GameState& state, double number) {
  return state.carried[static_cast<size_t>(to_index(number))];
}

}  // namespace marrowen
