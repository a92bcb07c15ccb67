// The commands that tell the player about the world and about himself without changing it: the
// notice or person of the room (READ and TALK), HELP, SC, CON, EX and the EXAM hint. They only
// print; a missing notice, a missing monster or a number out of range prints nothing.
#pragma once

#include <string_view>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// The verb of the room's notice or person ("READ" or "TALK"); empty in a room without one.
std::string_view notice_verb_here(const GameState& state);
// `line` opens with that verb and is longer than three characters. Rooms without a notice look
// up an empty verb, which no four characters equal.
inline bool addresses_notice(std::string_view verb, std::string_view line) {
  return line.size() > 3 && line.substr(0, 4) == verb;
}
// The text of the room's notice or person, in light green.
void show_notice(GameState& state, Console& console);

// The help text in light red; the hint about armour only while the ARMOUR is not carried.
void show_help(GameState& state, Console& console);

// Points still missing for the next level, hit roll, armour, and blows landed both ways.
void show_player_stats(GameState& state, Console& console);

// Name, hit points and weapon word of the room's monster; nothing without one.
void show_monster_stats(GameState& state, Console& console);

// Whether EX examines anything for the number argument `number`: above 0 and not above 40.
inline bool examines_item(double number) { return number > 0 && number <= kItemCount; }
// What item `item` (0..40) is: weapon strength, armour, cup, worn, carried, magic, key.
void examine_item(GameState& state, Console& console, int item);

void show_exam_hint(GameState& state, Console& console);

}  // namespace marrowen
