// The room description: the room sentence, the exits, the monster, the object, the notice or
// person, and the underwater and dark notes. A finished game is handed to the end sequence here
// instead.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

void describe_room(GameState& state, Console& console);

}  // namespace marrowen
