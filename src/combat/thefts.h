// What some monsters do in a fight besides striking: thieves grab an item into the room or destroy
// one, and three spell casters send an item back to Merlin's courtyard (room 1). The candidate
// search that picks the item is shared with the thieves who strike when the player arrives.
#pragma once

#include <optional>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// Starting from `first`, draws item numbers 0..kItemCount-1 until one is carried, and returns it;
// item 0 counts while its flag is 1. Empty when nothing that can come up is carried at all.
std::optional<int> candidate_search(const GameState& state, RandomSource& random, int first);

// A thief's grab during a fight: into the room when it has no object, else (or when the grab
// finds nothing) a junking that destroys an item. Never takes the weapon, and never junks an
// item of strength 2. One message and a pause when something happens.
void fight_theft(GameState& state, Console& console, int weapon);

// A spell that sends one carried item (never the weapon) back to room 1, after moving room 1's
// own object to the first free one of rooms 2 to 6. Nothing happens when none is free.
void fight_spell(GameState& state, Console& console, int weapon);

// Moves room 1's object to the first of rooms 2 to 6 that holds none, if there is one.
void make_room_at_merlin(GameState& state);

}  // namespace marrowen
