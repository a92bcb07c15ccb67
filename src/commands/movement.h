// Moving about: the compass moves, the way up, the guards that refuse a room off the map,
// underwater or in the dark, the look command and the return to Merlin. A move only changes
// current_room; the turn loop describes the new room because it differs from described_room.
#pragma once

#include <string_view>

#include "commands/verbs.h"
#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// Through exit kNorth..kEast of the current room. An exit holding the room's own number is a wall
// and changes nothing.
void move_through_exit(GameState& state, int direction);
// Up to the next room number, where the room has a way up.
bool has_way_up(const GameState& state);
float room_above(const GameState& state);
void move_up(GameState& state);

// The guards, in the order the command chain runs them, each on the room as the one before left
// it: a room off the map, underwater without the suit, dark without a light, and the damage of
// standing underwater without the suit. A refusal steps back to the room described last.
inline constexpr int kGuardCount = 4;
// Runs guard `guard` (0..3) on the room the player stands in; a stage of the chain.
void run_guard(GameState& state, Console& console, int guard);

// What the guards do to a player who stands in `room` once the line's moves are made: the guards
// that speak (bit g for guard g), the room they leave him in, and the hit points they cost.
struct Landing {
  unsigned said = 0;
  float room = 0;
  double damage = 0;
};
Landing land_through_guards(const GameState& state, double room);

// The room the player stands in, or room `room` (on the map) for one who would stand there.
bool is_underwater_without_suit(const GameState& state);
bool is_underwater_without_suit(const GameState& state, double room);
bool is_dark_without_light(const GameState& state);
bool is_dark_without_light(const GameState& state, double room);

// Forces a new description of the current room on the next pass of the turn loop.
void look_again(GameState& state);

// Whether a player in `room` who types `line` is sent back to Merlin: REC, or room 0 whatever
// the line says.
inline bool returns_to_merlin(std::string_view line, double room) {
  return asks_return_to_merlin(line) || room == 0;
}
void return_to_merlin(GameState& state);

}  // namespace marrowen
