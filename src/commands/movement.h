// Moving about: the compass moves, the way up, the guards that refuse a room off the map,
// underwater or in the dark, the look command and the return to Merlin. A move only changes
// current_room; the turn loop describes the new room because it differs from described_room.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// Through exit kNorth..kEast of the current room. An exit holding the room's own number is a wall
// and changes nothing.
void move_through_exit(GameState& state, int direction);
// Up to the next room number, where the room has a way up.
bool has_way_up(const GameState& state);
void move_up(GameState& state);

// The guards, in the order the command chain runs them, each on the room as the one before left
// it. A refusal steps back to the room described last.
bool is_off_the_map(const GameState& state);  // refused by refuse_room_off_the_map
// The room the player stands in, or room `room` (on the map) for one who would stand there.
bool is_underwater_without_suit(const GameState& state);
bool is_underwater_without_suit(const GameState& state, double room);
void refuse_underwater_room(GameState& state, Console& console);
bool is_dark_without_light(const GameState& state);
bool is_dark_without_light(const GameState& state, double room);
void refuse_dark_room(GameState& state, Console& console);
void suffer_underwater_damage(GameState& state, Console& console);

// Forces a new description of the current room on the next pass of the turn loop.
void look_again(GameState& state);
void return_to_merlin(GameState& state);

}  // namespace marrowen
