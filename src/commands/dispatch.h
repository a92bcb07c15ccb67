// The command chain: one fixed, ordered table of stages that every typed line runs through.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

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
