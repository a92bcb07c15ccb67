/*
 * Prints the player's name and level, any rank lines, then three item lists driven by one table.
 * The carried items are first packed into a bit mask; each list walks that mask afresh and picks
 * its items with its own test, so all three run in order of item number. The state is only read.
 */
#include "game/status.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

namespace marrowen {

namespace {

struct InventoryList {
  std::string_view heading;
  std::string_view empty_text;
  bool sets_colour;  // the wearing list follows in the colour of the wielding list
  bool (*belongs)(const Item& item);
};

// The two tests for kind 1 split on strength: 2 goes under carrying, 3 under could wield.
constexpr std::array<InventoryList, 3> kLists = {{
    {"You are carrying ", "nothing.", true,
     [](const Item& item) { return item.kind == 1 && item.strength < 3; }},
    {"You could wield ", "nothing.", true,
     [](const Item& item) { return item.kind == 1 && item.strength > 2; }},
    {"You are wearing ", "only your normal clothes.", false,
     [](const Item& item) { return item.kind == 2; }},
}};

}  // namespace

void show_status(GameState& state, Console& console) {
  console.set_colour(7);
  console.print_text("You are ");
  console.print_text(state.player_name);
  console.print_text(" (level ");
  console.print_number(state.level);
  console.print_text(")");
  console.end_line();
  if (state.immortal) {
    console.set_colour(3);
    console.print_text("You are an Immortal.");
    console.end_line();
  }
  if (state.knight) {
    console.set_colour(3);
    console.print_text("You are a Knight of Justice.");
    console.end_line();
  }
  // A bit for each item carried, found once for the three lists.
  static_assert(kItemCount < 64);
  uint64_t carried_items = 0;
  // Bit i stands for item i, and entry 0 is left out: carrying 3 and 5 gives 8 + 32 = 40.
  for (int i = 1; i <= kItemCount; ++i) {
    carried_items |= uint64_t{state.carried[static_cast<size_t>(i)] == 1} << i;
  }
  for (const InventoryList& list : kLists) {
    if (list.sets_colour) console.set_colour(7);
    console.print_text(list.heading);
    bool shown = false;
    // Clearing the lowest set bit moves on to the next item: 40 yields 3, the remaining 32 yields
    // 5, and 0 stops.
    for (uint64_t rest = carried_items; rest != 0; rest &= rest - 1) {
      const int i = std::countr_zero(rest);
      if (!list.belongs(state.items[static_cast<size_t>(i)])) continue;
      console.print_text(state.items[static_cast<size_t>(i)].name);
      console.print_text("[");
      console.print_number(i);
      console.print_text("],  ");
      shown = true;
    }
    if (!shown) console.print_text(list.empty_text);
    console.end_line();
  }
  console.end_line();
}

}  // namespace marrowen
