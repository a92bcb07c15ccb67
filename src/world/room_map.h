// Whether a room number stands on the map, and the one refusal of a room that does not: for a
// move through an exit or up, and for the developer's GOTO alike.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// Rooms 0 to kRoomCount. Only a developer command can bring a number below 0 into play; it is
// kept out like one above the last room, rather than read outside the map.
inline bool is_on_the_map(double room) { return room >= 0 && room <= kRoomCount; }

// "Room under construction :-(", and the player stays in the room described last.
void refuse_room_off_the_map(GameState& state, Console& console);

}  // namespace marrowen
