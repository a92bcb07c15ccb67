/*
 * Moves an item between two places that hold it, the object number of the current room and the
 * player's carried flags, and turns food into hit points. Picking up sets the flag and empties the
 * room; dropping does the reverse. Eating clears the flag without putting anything back in a room.
 * The forecast of hit points shares its arithmetic with the real eating, so the two agree when
 * given the same random draws.
 */
#include "commands/objects.h"

#include <array>
#include <string_view>

#include "commands/line_tests.h"

namespace marrowen {

namespace {

// A food: eating it adds base + draw(spread) hit points.
struct Food {
  int item;
  double base;
  double spread;
  std::string_view message;
};

constexpr std::array<Food, 3> kFoods = {{
    {item::kCake, 25, 5, "You eat the cake - it looked too delicious to leave!!"},
    {item::kFish, 45, 9, "You eat the fish - pity there were no chips..."},
    {item::kSeaweed, 5, 9, "You eat the seaweed - YUCK! it's AWFUL!!! (but healthy)"},
}};

const Food& food_row(int item) {
  for (const Food& food : kFoods) {
    if (food.item == item) return food;
  }
  // An item without a row gets the cake's, so a new food needs its own row in kFoods.
  return kFoods[0];
}

float fed(const Food& food, float hit_points, RandomSource& random) {
  return stored_sum(hit_points, food.base + draw(random, food.spread));
}

// Clears the food's carried flag, adds its hit points and says so.
void eat(GameState& state, Console& console, const Food& food) {
  // Returning before the draw matters: a food that is not carried must not advance the random
  // source.
  if (!state.carries(food.item)) return;
  state.carried[static_cast<size_t>(food.item)] = 0;
  state.hit_points = fed(food, state.hit_points, console.random());
  console.print_line(food.message);
}

}  // namespace

bool holds_object_here(const GameState& state) {
  const float object = state.here().object;
  // An empty room holds 0, which fails the first test and so is no second copy.
  return object > 0 && state.carries(object);
}

void refuse_second_copy(GameState& state, Console& console) {
  console.print_text("You can't hold more than one ");
  console.print_text(item_row(state, state.here().object).name);
  console.print_text(" at once.");
  console.end_line();
  state.command.assign(1, 'X');
}

// Only a developer command can leave a number here that names no item; such a thing cannot be
// picked up.
bool can_pick_up(const GameState& state) {
  const float object = state.here().object;
  return object != 0 && is_row(object, kItemCount);
}

void pick_up_object(GameState& state, Console& console) {
  if (!can_pick_up(state)) return;
  Room& room = state.here();
  carried_flag(state, room.object) = 1;
  console.print_text("You pick up the ");
  console.print_text(item_row(state, room.object).name);
  console.end_line();
  // Cleared last, because the flag and the printed name are both looked up through this number.
  room.object = 0;
}

void drop_item(GameState& state, Console& console, double number) {
  // Dropping needs an empty room, so the store below cannot overwrite another object.
  if (!can_drop(state, state.here(), number)) return;
  const long long item = to_index(number);
  console.print_text("You drop the ");
  console.print_text(item_row(state, item).name);
  console.end_line();
  carried_flag(state, item) = 0;
  state.here().object = static_cast<float>(item);
}

void eat_at_once(GameState& state, Console& console, int food) {
  eat(state, console, food_row(food));
}

float hit_points_after_food_eaten_at_once(const GameState& state, float hit_points,
                                          RandomSource& random) {
  for (const int food : kFoodEatenAtOnce) {
    // Each result feeds the next: from 50 with both foods carried, the cake gives 75 plus its
    // draw, then the fish adds 45 plus a second draw. The carried flags stay set.
    if (state.carries(food)) hit_points = fed(food_row(food), hit_points, random);
  }
  return hit_points;
}

bool can_eat(const GameState& state) { return state.carries(item::kSeaweed); }

void eat_seaweed(GameState& state, Console& console) {
  eat(state, console, food_row(item::kSeaweed));
}

}  // namespace marrowen
