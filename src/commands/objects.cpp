/*
 * Moves items between two places, the single object slot of a room and the player's carried flags,
 * and turns carried food into hit points. Getting and dropping write both places, so that an item
 * leaves one as it enters the other. The caller must ask holds_object_here before pick_up_object,
 * which does not test the flag itself and would empty the slot, losing the second copy.
 */
#include "commands/objects.h"

#include <string_view>

#include "commands/line_tests.h"

namespace marrowen {

namespace {

// Clears the food's carried flag, adds base + draw(spread) hit points and says so.
void eat(GameState& state, Console& console, int food, double base, double spread,
         std::string_view message) {
  if (!state.carries(food)) return;
  // Cleared with the meal, so that one item feeds the player only once.
  state.carried[food] = 0;
  const double gain = base + draw(console.random(), spread);
  state.hit_points = stored_sum(state.hit_points, gain);
  console.print_text(message);
  console.end_line();
}

}  // namespace

bool holds_object_here(const GameState& state) {
  const float object = state.here().object;
  return object > 0 && state.carries(object);
}

void refuse_second_copy(GameState& state, Console& console) {
  console.print_text("You can't hold more than one ");
  console.print_text(item_row(state, state.here().object).name);
  console.print_text(" at once.");
  console.end_line();
  state.command.assign(1, 'X');
}

void pick_up_object(GameState& state, Console& console) {
  Room& room = state.here();
  // Only a developer command can leave a number here that names no item; such a thing cannot be
  // picked up.
  if (room.object == 0 || !is_row(room.object, kItemCount)) return;
  carried_flag(state, room.object) = 1;
  console.print_text("You pick up the ");
  console.print_text(item_row(state, room.object).name);
  console.end_line();
  // The slot is emptied last because it is the index for the flag and the name above.
  room.object = 0;
}

void drop_item(GameState& state, Console& console, double number) {
  Room& room = state.here();
  if (room.object != 0 || !state.carries(number)) return;
  // Rounded once, so that the name, the flag and the slot all mean the same item: 9.2 becomes 9.
  const long long item = to_index(number);
  console.print_text("You drop the ");
  console.print_text(item_row(state, item).name);
  console.end_line();
  carried_flag(state, item) = 0;
  room.object = static_cast<float>(item);
}

void eat_cake(GameState& state, Console& console) {
  eat(state, console, item::kCake, 25, 5, "You eat the cake - it looked too delicious to leave!!");
}

void eat_fish(GameState& state, Console& console) {
  eat(state, console, item::kFish, 45, 9, "You eat the fish - pity there were no chips...");
}

void eat_seaweed(GameState& state, Console& console) {
  eat(state, console, item::kSeaweed, 5, 9,
      "You eat the seaweed - YUCK! it's AWFUL!!! (but healthy)");
}

}  // namespace marrowen
