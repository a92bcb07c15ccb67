// Fights: KILL hands over to run_fight, which loops over ticks until the foe or the player is
// dead or the player flees, then scores the kill and runs the level check. A tick gives each side
// a long-odds chance to land a blow and rolls a few extra chances (fireballs, the mirror, a
// theft, a spell, a panic), so one KILL prints a burst of messages and then the outcome.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// armour = DIAMOND RING + 3 x ARMOUR + ICE RING + DEMON'S BRACELET + OPAQUE HELMET + STAR SHIELD.
void compute_armour(GameState& state);

// The verbs of the blows, from one scale of weapon values: "miss" (the player's only, for 0 or
// less), "slap", "knock", "hit", "slash", "pound", "crush", "OBLITERATE" (above 30).
std::string_view player_blow_word_for(double weapon);
std::string_view monster_blow_word_for(double weapon);

// The word of the weapon of the monster in the current room ("slap" .. "OBLITERATE").
std::string_view choose_monster_blow_word(const GameState& state);

// What one fight keeps besides the game state; it is dropped when the fight ends, so the foe
// meets the player at its full table hit points in the next fight.
struct FightState {
  float foe_hp = 0;           // the foe's working hit points
  bool foe_low_said = false;  // the foe's low-hit-points message comes once
  float kill_score = 0;       // fixed at the start of the fight
  float foe_weapon = 0;       // the damage of the foe's blow
  std::string_view player_blow_word;
  std::string monster_blow_word;  // with an "e" where the foe's message needs one
  bool fled = false;              // the player ran away or refused to fight
  float warn_hp = 0;  // the player's low-hit-points warning comes below this; -100 once given
  // Taken from 1000 in the odds of the foe's blows; 990..994 after a panic.
  float foe_odds_shift = 0;

  // Worked out once at the set-up, since none of them can change while the fight runs; a tick
  // then tests a flag where the rules test a table value.
  int foe = 0;                     // row of the foe in the monster table
  int weapon = 0;                  // row of the weapon in the item table
  double strength = 0;             // the weapon's strength
  double foe_low_mark = 0;         // a tenth of the foe's hit points at the start
  bool staff_in_hand = false;      // the FIREBALL STAFF
  bool mirror_on_vampire = false;  // the MIRROR against a weapon of 10.2
  bool throws_fireballs = false;   // the foe's weapon has a fraction and is above 6
  bool steals = false;             // the fraction of the foe's weapon is above 0.2
  bool casts_spells = false;       // monsters 9, 19 and 49
  bool has_extra_chances = false;  // any of the three above
};

// The most ticks a fight runs. An ordinary fight is over in some hundred thousand ticks at the
// most (a foe of 555 hit points, a weapon of strength 5, blows landing once in a thousand ticks);
// one that goes on this long is one the player cannot win by blows (a hit roll of 999 or more,
// which only developer mode's scrolls reach) against hit points that the foe wears down over
// millions of ticks, or not at all once a blow is lost in the float's rounding. It ends as a
// flight, so that no command runs for ever.
inline constexpr long long kMostFightTicks = 1 << 20;

// One whole fight against the room's monster with item `weapon` (carried), foe set.
void run_fight(GameState& state, Console& console, int weapon);

// The phases of run_fight, for the tests and the benchmarks. The set-up may already end the
// fight (a weapon that is not one); ticks run while fight_goes_on() holds, and the end scores.
FightState set_up_fight(const GameState& state, Console& console, int weapon);
inline bool fight_goes_on(const GameState& state, const FightState& fight) {
  return fight.foe_hp > 0 && !state.is_dead() && !fight.fled;
}
void run_fight_tick(GameState& state, Console& console, FightState& fight);
// Runs ticks while the fight goes on, `max_ticks` at the most; returns how many ran.
long long run_fight_ticks(GameState& state, Console& console, FightState& fight,
                          long long max_ticks);
void end_fight(GameState& state, Console& console, const FightState& fight);

}  // namespace marrowen
