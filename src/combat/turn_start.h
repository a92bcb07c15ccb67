// The events that happen without a command, after every room description: thieves steal and
// junk, Merlin heals, the phoenix rises from its ashes.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

void run_turn_start_events(GameState& state, Console& console);

// The phoenix's numbers one life on: each rise adds 6.1 to its weapon and 95 to its hit points
// and takes 50 from its points, each sum stored as a float. Its lives are its first (the world
// data's row) strengthened once per rebirth.
void strengthen_phoenix(MonsterStats& phoenix);

}  // namespace marrowen
