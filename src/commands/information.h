// The commands that tell the player about the world and about himself without changing it: the
// notice or person of the room (READ and TALK), HELP, SC, CON, EX and the EXAM hint. They only
// print; a missing notice, a missing monster or a number out of range prints nothing.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// The line opens with the verb of the room's notice or person (READ or TALK) and is longer than
// three characters.
bool addresses_notice_here(const GameState& state);
// The text of the room's notice or person, in light green.
void show_notice(GameState& state, Console& console);

// The help text in light red; the hint about armour only while the ARMOUR is not carried.
void show_help(GameState& state, Console& console);

// Points still missing for the next level, hit roll, armour, and blows landed both ways.
void show_player_stats(GameState& state, Console& console);

// Name, hit points and weapon word of the room's monster; nothing without one.
void show_monster_stats(GameState& state, Console& console);

// What item `item` (0..40) is: weapon strength, armour, cup, worn, carried, magic, key.
void examine_item(GameState& state, Console& console, int item);

void show_exam_hint(GameState& state, Console& console);

}  // namespace marrowen
