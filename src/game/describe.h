// The room description: the room sentence, the exits, the monster, the object, the notice or
// person, and the underwater and dark notes. The turn loop never describes a room once the
// adventure is over; it runs the end sequence instead.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

void describe_room(GameState& state, Console& console);

}  // namespace marrowen
