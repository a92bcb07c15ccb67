#include "commands/movement.h"

#include <array>

#include "commands/verbs.h"
#include "console/numbers.h"
#include "world/room_map.h"

namespace marrowen {

namespace {

bool feature_is(const GameState& state, double room, int feature) {
  return state.room(room).feature == feature;
}

bool is_off_the_map(const GameState&, double room) { return !is_on_the_map(room); }

void say_not_underwater(GameState&, Console& console) {
  console.print_line("It's not sensible to be underwater without a diving suit.");
}
void say_too_dark(GameState&, Console& console) {
  console.print_line("It's too dark that way without a light.");
}
void say_underwater_damage(GameState&, Console& console) {
  console.print_line("You are underwater without a diving suit - you suffer 4HPs damage!");
}

// A guard: when it speaks to a player in a room, what it says, whether it sends him back to the
// room described last, and what it costs him.
struct Guard {
  bool (*speaks)(const GameState& state, double room);
  void (*say)(GameState& state, Console& console);
  bool steps_back;
  double damage;
};

// The underwater damage tests what the underwater guard tests, on the room that guard has stepped
// back to: a refused move into the water costs nothing, standing in it without the suit costs 4
// on every line.
constexpr std::array<Guard, kGuardCount> kGuards = {{
    {is_off_the_map, refuse_room_off_the_map, true, 0},
    {is_underwater_without_suit, say_not_underwater, true, 0},
    {is_dark_without_light, say_too_dark, true, 0},
    {is_underwater_without_suit, say_underwater_damage, false, 4},
}};

}  // namespace

void move_through_exit(GameState& state, int direction) {
  state.current_room = state.here().exits[static_cast<size_t>(direction)];
}

bool has_way_up(const GameState& state) {
  return feature_is(state, state.current_room, kFeatureUp);
}

float room_above(const GameState& state) { return stored_sum(state.current_room, 1); }

void move_up(GameState& state) { state.current_room = room_above(state); }

void run_guard(GameState& state, Console& console, int guard) {
  const Guard& g = kGuards[static_cast<size_t>(guard)];
  if (!g.speaks(state, state.current_room)) return;
  g.say(state, console);
  if (g.steps_back) state.current_room = state.described_room;
  if (g.damage != 0) state.hit_points = stored_sum(state.hit_points, -g.damage);
}

Landing land_through_guards(const GameState& state, double room) {
  Landing landing{0, static_cast<float>(room), 0};
  for (size_t g = 0; g < kGuards.size(); ++g) {
    const Guard& guard = kGuards[g];
    if (!guard.speaks(state, landing.room)) continue;
    landing.said |= 1U << g;
    if (guard.steps_back) landing.room = state.described_room;
    landing.damage += guard.damage;
  }
  return landing;
}

bool is_underwater_without_suit(const GameState& state) {
  return is_underwater_without_suit(state, state.current_room);
}

bool is_underwater_without_suit(const GameState& state, double room) {
  return feature_is(state, room, kFeatureUnderwater) && !state.carries(item::kDivingSuit);
}

bool is_dark_without_light(const GameState& state) {
  return is_dark_without_light(state, state.current_room);
}

bool is_dark_without_light(const GameState& state, double room) {
  return feature_is(state, room, kFeatureDark) && !state.carries(item::kLantern);
}

// A 0 cannot equal a nonzero current_room, and that difference is what makes the turn loop
// describe the room again.
void look_again(GameState& state) { state.described_room = 0; }

void return_to_merlin(GameState& state) { state.current_room = 1; }

}  // namespace marrowen
