// Things that move between the rooms and the player: GET takes the one object lying in the room,
// DROP puts a carried item down, the CAKE and the FISH are eaten as soon as they are carried, and
// EAT eats the SEAWEED. The player holds at most one item of each number.
#pragma once

#include "console/console.h"
#include "console/random.h"
#include "world/game_state.h"

namespace marrowen {

// The room's object is one the player already holds: refuses, and sets the line to "X" so that
// no later word matches it (the second GET above all).
bool holds_object_here(const GameState& state);
void refuse_second_copy(GameState& state, Console& console);

// Whether the room holds an object that GET can pick up, and takes it if so.
bool can_pick_up(const GameState& state);
void pick_up_object(GameState& state, Console& console);

// Whether DROP of item `number` does anything where the player stands (`here`): the room holds no
// object and the item is carried (a number outside the item table is not). drop_item() drops it
// if so.
inline bool can_drop(const GameState& state, const Room& here, double number) {
  return here.object == 0 && state.carries(number);
}
void drop_item(GameState& state, Console& console, double number);

// The food that every line eats as soon as it is carried, in the order of the chain: the cake,
// then the fish. Each stage eats one of them.
inline constexpr int kFoodEatenAtOnce[] = {item::kCake, item::kFish};
void eat_at_once(GameState& state, Console& console, int food);
// The hit points after the food of kFoodEatenAtOnce that `state` carries is eaten, from
// `hit_points`, drawing from `random` as the stages draw.
float hit_points_after_food_eaten_at_once(const GameState& state, float hit_points,
                                          RandomSource& random);

// EAT: the seaweed, when it is carried.
bool can_eat(const GameState& state);
void eat_seaweed(GameState& state, Console& console);

}  // namespace marrowen
