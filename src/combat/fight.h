// Fights: KILL hands over to run_fight, which loops over ticks until the foe or the player is
// dead or the player flees, then scores the kill and runs the level check.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// armour = DIAMOND RING + 3 x ARMOUR + ICE RING + DEMON'S BRACELET + OPAQUE HELMET + STAR SHIELD.
void compute_armour(GameState& state);

// Sets state.foe_weapon to the weapon of the monster in the current room and
// state.monster_blow_word to that weapon's word ("slap" .. "OBLITERATE").
void choose_monster_blow_word(GameState& state);

// One whole fight against the room's monster with item state.weapon_no (carried), foe set.
void run_fight(GameState& state, Console& console);

}  // namespace marrowen
