// The two ways a command word is matched against the typed line, and the lookups that the verbs
// share. Every comparison is exact and case-sensitive: lower case matches nothing.
#pragma once

#include <string_view>

#include "console/numbers.h"
#include "world/game_state.h"

namespace marrowen {

// The whole line is exactly `word`: a trailing blank or any extra character fails.
inline bool line_is(std::string_view line, std::string_view word) { return line == word; }

// The first word.size() characters of the line are `word`; whatever follows is ignored and a
// shorter line fails. An empty word matches every line.
inline bool line_begins(std::string_view line, std::string_view word) {
  return line.starts_with(word);
}

// The item number that DROP, EX and KILL take from the last two characters, stored as every
// number of the game is.
inline float item_argument(std::string_view line) {
  return static_cast<float>(number_argument(line, 2));
}

// The row of the monster in the current room, or 0 when there is none. A number that names no
// row of the monster table (only a developer command can store one) counts as no monster, so no
// verb reads outside the table.
inline int monster_here(const GameState& state) {
  const float number = state.here().monster;
  if (number == 0 || !is_row(number, kMonsterCount)) return 0;
  return static_cast<int>(to_index(number));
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
