/*
 * Moves the player by overwriting current_room and takes a refused move back from described_room.
 * Tests and actions are separate, and no action repeats its test, so the caller asks first and
 * then acts. The map test has to come before the underwater and dark tests, because those look up
 * the room's row.
 */
#include "commands/movement.h"

#include "console/numbers.h"
#include "world/room_map.h"

namespace marrowen {

namespace {

// Works because a move leaves described_room alone, so it still names the room the player came
// from.
void step_back(GameState& state) { state.current_room = state.described_room; }

bool feature_is(const GameState& state, double room, int feature) {
  return state.room(room).feature == feature;
}

}  // namespace

void move_through_exit(GameState& state, int direction) {
  state.current_room = state.here().exits[static_cast<size_t>(direction)];
}

bool has_way_up(const GameState& state) {
  return feature_is(state, state.current_room, kFeatureUp);
}

void move_up(GameState& state) { state.current_room = stored_sum(state.current_room, 1); }

bool is_off_the_map(const GameState& state) { return !is_on_the_map(state.current_room); }

bool is_underwater_without_suit(const GameState& state) {
  return is_underwater_without_suit(state, state.current_room);
}

bool is_underwater_without_suit(const GameState& state, double room) {
  return feature_is(state, room, kFeatureUnderwater) && !state.carries(item::kDivingSuit);
}

void refuse_underwater_room(GameState& state, Console& console) {
  console.print_text("It's not sensible to be underwater without a diving suit.");
  console.end_line();
  step_back(state);
}

bool is_dark_without_light(const GameState& state) {
  return is_dark_without_light(state, state.current_room);
}

bool is_dark_without_light(const GameState& state, double room) {
  return feature_is(state, room, kFeatureDark) && !state.carries(item::kLantern);
}

void refuse_dark_room(GameState& state, Console& console) {
  console.print_text("It's too dark that way without a light.");
  console.end_line();
  step_back(state);
}

void suffer_underwater_damage(GameState& state, Console& console) {
  console.print_text("You are underwater without a diving suit - you suffer 4HPs damage!");
  console.end_line();
  // Nothing here stops the total at zero: a player with 3 hit points is left with -1, in the same
  // room.
  state.hit_points = stored_sum(state.hit_points, -4);
}

// A 0 cannot equal a nonzero current_room, and that difference is what makes the turn loop
// describe the room again.
void look_again(GameState& state) { state.described_room = 0; }

void return_to_merlin(GameState& state) { state.current_room = 1; }

}  // namespace marrowen
