#include "combat/thefts.h"

#include <string_view>

#include "console/numbers.h"

namespace marrowen {

namespace {

const std::string& item_name(const GameState& state, int item) {
  return state.items[static_cast<size_t>(item)].name;
}

// The thief or spell caster is the monster in the room, the foe of the fight.
const std::string& monster_name(const GameState& state) {
  return state.monsters[static_cast<size_t>(row_or_zero(state.here().monster, kMonsterCount))].name;
}

// Only strength-2 items (the keys, the cup, the ARMOUR, the SPIRAL OF TRUTH, the LANTERN) are
// safe from junking.
bool protected_item(const GameState& state, int item) {
  return state.items[static_cast<size_t>(item)].strength == 2;
}

void report(Console& console, const std::string& who, std::string_view what,
            const std::string& item, std::string_view rest) {
  // One piece, as the message is one joined text: a long one wraps at the screen edge.
  console.print_text(who + std::string(what) + item + std::string(rest));
  console.end_line();
}

void finish_event(Console& console) {
  console.set_colour(7);
  console.pause();
}

}  // namespace

std::optional<int> candidate_search(const GameState& state, RandomSource& random, int first) {
  // Draws come from 0..kItemCount-1 only; when none of those is carried the draws would never
  // end.
  bool any = false;
  for (int i = 0; i < kItemCount && !any; ++i) any = state.carried[static_cast<size_t>(i)] != 0;
  int candidate = first;
  for (;;) {
    if (is_row(candidate, kItemCount) && state.carried[static_cast<size_t>(candidate)] != 0) {
      return candidate;
    }
    if (!any) return std::nullopt;
    candidate = static_cast<int>(draw(random, kItemCount));
  }
}

void fight_theft(GameState& state, Console& console, int weapon) {
  RandomSource& random = console.random();
  Room& room = state.here();
  if (room.object == 0) {
    console.set_colour(10);
    const std::optional<int> grab =
        candidate_search(state, random, static_cast<int>(draw(random, kItemCount)));
    if (grab && *grab != 0 && *grab != weapon) {
      room.object = static_cast<float>(*grab);
      state.carried[static_cast<size_t>(*grab)] = 0;
      report(console, monster_name(state), " steals your ", item_name(state, *grab),
             " as you fight!");
      // After a theft or a spell the player "carries" item 0 again, whatever he dropped before.
      state.carried[item::kNothing] = 1;
      finish_event(console);
      return;
    }
  }
  // The junking: the search starts at the cup, which is protected, so a player carrying it
  // never loses anything this way.
  const std::optional<int> junk = candidate_search(state, random, item::kCup);
  console.set_colour(10);
  if (!junk || *junk <= 0 || *junk == weapon || protected_item(state, *junk)) return;
  report(console, monster_name(state), " steals and junks your ", item_name(state, *junk),
         " - it is destroyed!");
  state.carried[static_cast<size_t>(*junk)] = 0;
  finish_event(console);
}

void fight_spell(GameState& state, Console& console, int weapon) {
  Room& courtyard = state.rooms[1];
  if (courtyard.object > 0) make_room_at_merlin(state);
  if (courtyard.object > 0) return;
  console.set_colour(10);
  RandomSource& random = console.random();
  const std::optional<int> sent =
      candidate_search(state, random, static_cast<int>(draw(random, kItemCount)));
  if (!sent || *sent == 0 || *sent == weapon) return;
  courtyard.object = static_cast<float>(*sent);
  state.carried[static_cast<size_t>(*sent)] = 0;
  report(console, monster_name(state), " casts a spell - your ", item_name(state, *sent),
         " is returned to Merlin!");
  state.carried[item::kNothing] = 1;
  finish_event(console);
}

void make_room_at_merlin(GameState& state) {
  // Once room 1's object has moved, the later matches copy a 0 and change nothing.
  for (int k = 1; k <= 6; ++k) {
    if (state.rooms[static_cast<size_t>(k)].object == 0) {
      state.rooms[static_cast<size_t>(k)].object = state.rooms[1].object;
      state.rooms[1].object = 0;
    }
  }
}

}  // namespace marrowen
