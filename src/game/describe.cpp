/*
 * Builds the screen text for the player's current room from the game state, which it only reads.
 * The description and exits come first, then the monster, the item and the room's feature, each on
 * a line left out when there is nothing to show. Colours are set just before the text they apply
 * to, so the order of the steps matters.
 */
#include "game/describe.h"

#include <array>
#include <string_view>

#include "console/numbers.h"

namespace marrowen {

namespace {

// The monsters that are there, block and fight, but are never listed.
bool is_unlisted(long long monster) {
  return monster == monster::kInvisible || monster == monster::kGhost;
}

// An exit that leads back to the room's own `number` counts as closed: in room 7, a north exit of
// 7 is skipped and one of 8 prints " n".
void print_exits(const Room& room, double number, Console& console) {
  console.print_text("Exits [");
  // Indexed by direction, so the order must match the direction constants.
  constexpr std::array<std::string_view, 5> kLetters = {"", " n", " s", " w", " e"};
  bool any = false;
  for (int direction = kNorth; direction <= kEast; ++direction) {
    if (room.exits[direction] != number) {
      console.print_text(kLetters[direction]);
      any = true;
    }
  }
  // The way up is taken from the room's feature, not from `exits`.
  if (room.feature == kFeatureUp) {
    console.print_text(" u");
    any = true;
  }
  if (!any) console.print_text("None!");
  console.print_text(" ]");
  console.end_line();
}

}  // namespace

void describe_room(GameState& state, Console& console) {
  const double number = state.current_room;
  const Room& room = state.here();
  // Only an exact "Y" keeps the earlier text on screen.
  if (state.scroll_answer == "Y") {
    console.end_line();
  } else {
    console.clear_screen();
  }

  console.print_text("You are ");
  console.print_text(state.here_text().description);
  if (state.immortal) {
    console.print_text(" [");
    console.print_number(number);
    console.print_text("]");
  }
  console.end_line();
  console.end_line();

  print_exits(room, number, console);

  const long long monster = to_index(room.monster);
  // The row check must pass before `monster` is used as an index.
  if (room.monster > 0 && !is_unlisted(monster) && is_row(room.monster, kMonsterCount)) {
    console.set_colour(14);
    console.print_text(state.monsters[static_cast<size_t>(monster)].name);
    console.print_text(" is standing here.");
    console.end_line();
  }
  if (room.object > 0 && is_row(room.object, kItemCount)) {
    console.set_colour(10);
    console.print_text(state.items[static_cast<size_t>(to_index(room.object))].name);
    console.print_text(" is lying here.");
    console.end_line();
  }
  // Set even when no notice follows; the underwater and dark cases below override it.
  console.set_colour(number == 1 ? 15 : 6);
  if (room.feature > 0 && room.feature < 16) {
    console.print_text(state.notices[static_cast<size_t>(to_index(room.feature))].name);
    console.print_text(" is here.");
    console.end_line();
  }
  if (room.feature == kFeatureUnderwater) {
    console.set_colour(9);
    console.print_text("You are underwater.");
    console.end_line();
  }
  if (room.feature == kFeatureDark) {
    console.set_colour(5);
    console.print_text("Darkness surrounds you.");
    console.end_line();
  }
  console.end_line();
}

}  // namespace marrowen
