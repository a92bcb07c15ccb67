/*
 * Looks the typed line up in a table that ties each command line to its item, its message and its
 * effect. can_recite asks without changing anything, and recite_scroll acts on state.command by
 * the same test, so the two agree on a given line. Neither looks for a monster: the caller has to
 * refuse the recital first, or a summoning scroll would overwrite the monster already in the room.
 */
#include "commands/scrolls.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/numbers.h"

namespace marrowen {

namespace {

void summon_lion(GameState& state, Console&) { state.here().monster = monster::kLion; }

void heal(GameState& state, Console& console) {
  // If the draw gives 4, 39 hit points are added; no upper limit is applied here.
  const double gain = 35 + draw(console.random(), 10);
  state.hit_points = stored_sum(state.hit_points, gain);
}

void improve_hit_roll(GameState& state, Console& console) {
  const double gain = 65 + draw(console.random(), 5);
  state.hit_roll = stored_sum(state.hit_roll, gain);
}

void summon_untouchable(GameState& state, Console&) {
  state.here().monster = monster::kUntouchable;
}

void summon_dragon_and_gain_hit_roll(GameState& state, Console&) {
  state.here().monster = monster::kDragon;
  state.hit_roll = stored_sum(state.hit_roll, 25);
}

// The BLACK KEY lies in no room, so this scroll is its only source.
void make_key_appear(GameState& state, Console&) { state.here().object = item::kBlackKey; }

struct Scroll {
  std::string_view line;
  int item;
  std::string_view message;
  // Every effect takes the console, though only those that draw a random number use it, so that
  // one pointer type fits them all.
  void (*effect)(GameState&, Console&);
};

// A kScrollCount larger than the number of rows would still compile and leave a blank entry with a
// null effect.
constexpr std::array<Scroll, kScrollCount> kScrolls = {{
    {"RECITE RED", item::kRedScroll, "You recite the scroll ... oh-oh, you've summoned a lion!",
     summon_lion},
    {"RECITE BLUE", item::kBlueScroll, "You recite the scroll ... hooray it's a healing scroll!",
     heal},
    {"RECITE GREEN", item::kGreenScroll,
     "You recite the scroll ... hooray it improves your chance of hitting monsters during a "
     "fight!",
     improve_hit_roll},
    {"RECITE WHITE", item::kWhiteScroll, "You recite the scroll ... and summon the untouchable!!!",
     summon_untouchable},
    {"RECITE PINK", item::kPinkScroll,
     "You recite the scroll ... and summon a dragon and gain hitroll !!",
     summon_dragon_and_gain_hit_roll},
    {"RECITE PURPLE", item::kPurpleScroll, "You recite the scroll ... and a key appears!!!",
     make_key_appear},
}};

// A scroll is recited by its whole command line, and only while it is carried.
bool recites(const GameState& state, std::string_view line, const Scroll& scroll) {
  return line == scroll.line && state.carries(scroll.item);
}

}  // namespace

void refuse_recital(GameState& state, Console& console) {
  console.print_text("You cannot recite a scroll if someone else is present.");
  console.end_line();
  state.command.clear();
}

bool can_recite(const GameState& state, std::string_view line) {
  return std::any_of(kScrolls.begin(), kScrolls.end(),
                     [&](const Scroll& scroll) { return recites(state, line, scroll); });
}

void recite_scroll(GameState& state, Console& console) {
  for (const Scroll& scroll : kScrolls) {
    if (!recites(state, state.command, scroll)) continue;
    console.print_text(scroll.message);
    console.end_line();
    state.carried[static_cast<size_t>(scroll.item)] = 0;
    scroll.effect(state, console);
    // The command lines in the table all differ, so no later scroll could match.
    return;
  }
}

}  // namespace marrowen
