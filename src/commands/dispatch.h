// The command chain: one fixed, ordered table of stages that every typed line runs through.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// Runs the whole chain on state.command.
void dispatch_command(GameState& state, Console& console);

}  // namespace marrowen
