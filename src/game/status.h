// The status line, the Immortal and Knight lines, and the three inventory lists (carrying,
// could wield, wearing), each item with its number in brackets.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

void show_status(GameState& state, Console& console);

}  // namespace marrowen
