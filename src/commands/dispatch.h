// The command chain: one fixed, ordered table of stages that every typed line runs through.
#pragma once

#include <string_view>

#include "console/console.h"
#include "world/command_words.h"
#include "world/game_state.h"

namespace marrowen {

// Whether the room's monster (0 for none; see monster_here) stops `line`: it begins with the
// room's blocked prefix, whatever its length (the empty prefix of room 0 stops every line).
inline bool monster_blocks(int monster, std::string_view blocked_command, std::string_view line) {
  return monster != 0 && line_begins(line, blocked_command);
}

// Whether KI with the number argument `weapon` starts a fight against `monster`, the room's (0 for
// none; see monster_here): there is one, and the weapon is carried (a number outside the item
// table is not).
inline bool attack_starts(const GameState& state, int monster, double weapon) {
  return monster != 0 && state.carries(weapon);
}

// One command pass: runs the whole chain on state.command, from working out the armour to the
// QUIT test and the reminder that the adventure is over.
void dispatch_command(GameState& state, Console& console);

}  // namespace marrowen
