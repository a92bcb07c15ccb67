// The events that happen without a command, after every room description: thieves steal and
// junk, Merlin heals, the phoenix rises from its ashes.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

void run_turn_start_events(GameState& state, Console& console);

}  // namespace marrowen
