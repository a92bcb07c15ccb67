// Things that move between the rooms and the player: GET takes the one object lying in the room,
// DROP puts a carried item down, the CAKE and the FISH are eaten as soon as they are carried, and
// EAT eats the SEAWEED. The player holds at most one item of each number.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// The room's object is one the player already holds: refuses, and sets the line to "X" so that
// no later word matches it (the second GET above all).
bool holds_object_here(const GameState& state);
void refuse_second_copy(GameState& state, Console& console);

// Takes the room's object, if there is one.
void pick_up_object(GameState& state, Console& console);

// Drops item `number` into an empty room; an item not carried (any number outside the item
// table included) or a room that already holds an object changes nothing.
void drop_item(GameState& state, Console& console, double number);

// Each eats its food when it is carried.
void eat_cake(GameState& state, Console& console);
void eat_fish(GameState& state, Console& console);
void eat_seaweed(GameState& state, Console& console);

}  // namespace marrowen
