#include "combat/turn_start.h"

#include <optional>
#include <string_view>

#include "combat/thefts.h"
#include "console/numbers.h"

namespace marrowen {

namespace {

// The thieves who strike when the player arrives; a different set from the fight thieves.
bool is_arrival_thief(int monster) {
  return monster == monster::kThief || monster == monster::kIceMiner ||
         monster == monster::kUntouchable || monster == monster::kSquid;
}

// 1. A thief takes an item into his room when it holds none. The green scroll goes first.
// Returns whether a thief is there, for the junking that follows.
bool thief_steals(GameState& state, Console& console) {
  Room& room = state.here();
  const int thief = row_or_zero(room.monster, kMonsterCount);
  if (!is_arrival_thief(thief)) return false;
  if (room.object != 0) return true;
  console.set_colour(10);
  const std::optional<int> taken = candidate_search(state, console.random(), item::kGreenScroll);
  if (!taken || *taken <= 0) return true;
  room.object = static_cast<float>(*taken);
  state.carried[static_cast<size_t>(*taken)] = 0;
  console.print_text(state.monsters[static_cast<size_t>(thief)].name + " steals " +
                     state.items[static_cast<size_t>(*taken)].name);
  console.end_line();
  state.carried[item::kNothing] = 1;
  console.set_colour(7);
  return true;
}

// 2. One chance in 11 that a thief destroys what lies in his room, unless its strength is 2;
// this may be the item he has just taken.
void thief_junks(GameState& state, Console& console) {
  Room& room = state.here();
  // Only a developer command can leave a number here that names no item; it is left alone.
  if (room.object == 0 || !is_row(room.object, kItemCount)) return;
  const Item& object = state.items[static_cast<size_t>(to_index(room.object))];
  if (object.strength == 2) return;
  if (!one_in(console.random(), 11)) return;
  console.set_colour(10);
  console.print_text(
      state.monsters[static_cast<size_t>(row_or_zero(room.monster, kMonsterCount))].name +
      " junks " + object.name + " - it is destroyed!");
  console.end_line();
  room.object = 0;
  console.set_colour(7);
}

// 3. In his courtyard Merlin sets a weak player's hit points (he does not add to them).
void merlin_heals(GameState& state, Console& console) {
  const double heal = static_cast<double>(state.level) + 15;
  if (state.current_room != 1 || !(heal > state.hit_points)) return;
  state.hit_points = static_cast<float>(heal + 3 * console.random().value());
  say_in_colour(console, 10,
                "Merlin stares at you and utters the words 'Doh! OK I'll heal you a bit'");
  console.set_colour(7);
}

// 4. Anywhere, three times in a game at most. The chance is drawn at every description, also once
// the visits are used up.
void merlin_flashes(GameState& state, Console& console) {
  const double heal = 6 + static_cast<double>(state.level) / 2;
  if (!one_in(console.random(), 150) || !(state.merlin_visits < 3)) return;
  state.hit_points = stored_sum(state.hit_points, heal);
  say_in_colour(
      console, 10,
      "Merlin appears in a flash of blue light! He stares at you and utters the words 'hmm... I "
      "feel like healing you a bit'");
  console.set_colour(7);
  state.merlin_visits = stored_sum(state.merlin_visits, 1);
}

// 5. The phoenix rises wherever its ashes lie in a room without a monster, stronger each time,
// four times at most. Its numbers change with it, and so does its kill score.
void phoenix_rises(GameState& state, Console& console) {
  Room& room = state.here();
  if (room.object != item::kAshes || room.monster != 0 || !(state.phoenix_rebirths < 4)) return;
  room.monster = monster::kPhoenix;
  say_in_colour(console, 10, "A phoenix rises from the ashes!!");
  strengthen_phoenix(state.phoenix);
  state.phoenix_rebirths = stored_sum(state.phoenix_rebirths, 1);
}

}  // namespace

void strengthen_phoenix(MonsterStats& phoenix) {
  phoenix.weapon = stored_sum(phoenix.weapon, 6.1);
  phoenix.hit_points = stored_sum(phoenix.hit_points, 95);
  phoenix.points = stored_sum(phoenix.points, -50);
}

void run_turn_start_events(GameState& state, Console& console) {
  if (thief_steals(state, console)) thief_junks(state, console);
  merlin_heals(state, console);
  merlin_flashes(state, console);
  phoenix_rises(state, console);
  console.end_line();
}

}  // namespace marrowen
