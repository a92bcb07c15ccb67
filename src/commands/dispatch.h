// The command chain: one fixed, ordered table of stages that every typed line runs through.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// One command pass: runs the whole chain on state.command, from working out the armour to the
// QUIT test and the reminder that the adventure is over.
void dispatch_command(GameState& state, Console& console);

}  // namespace marrowen
