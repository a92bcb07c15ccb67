#include "devmode/developer.h"

#include <string_view>
#include <utility>

#include "console/numbers.h"
#include "world/command_words.h"
#include "world/room_map.h"

namespace marrowen {

namespace {

// The room the player stands in, or null when current_room names no room.
Room* room_here(GameState& state) {
  if (!is_row(state.current_room, kRoomCount)) return nullptr;
  return &state.here();
}

// CREATE fills the room's empty monster and object slots with the number in the last two
// characters. A number that is no row of the table (a sign, or a fraction past the last row)
// leaves the slot as it was, so that no later rule reads outside the table.
void create(GameState& state) {
  if (!line_begins(state.command, "CREATE ")) return;
  Room* room = room_here(state);
  if (room == nullptr) return;
  const double number = number_argument(state.command, 2);
  const auto stored = static_cast<float>(number);
  if (room->monster == 0 && is_row(number, kMonsterCount)) room->monster = stored;
  if (room->object == 0 && is_row(number, kItemCount)) room->object = stored;
}

// GOTO takes the last three characters, so "GOTO 05" and "GOTO  5" reach room 5 and "GOTO 5"
// reaches room 0. A room outside the map is refused at once, as a move off the map is, rather
// than left for the room description to read.
void go_to(GameState& state, Console& console) {
  if (!line_begins(state.command, "GOTO ")) return;
  const double number = number_argument(state.command, 3);
  if (!is_on_the_map(number)) {
    refuse_room_off_the_map(state, console);
    return;
  }
  state.current_room = static_cast<float>(number);
}

// Only the confirmation command makes the marker name; anything else that reaches this step
// while the name is not the marker ends the mode for good, and undoes any move of this line.
void check_marker(GameState& state, Console& console) {
  const bool ends = ends_immortal_mode(state, state.command);
  if (line_is(state.command, kConfirmationCommand)) state.player_name = kDeveloperMarkerName;
  if (!ends) return;
  console.print_text("You're never an immortal!!!!");
  console.end_line();
  state.immortal = false;
  state.current_room = state.described_room;
  state.hit_points = kMortalHitPoints;
}

// Runs after the ordinary U, so it floods the room that move reached (or the same room).
void flood(GameState& state) {
  if (!floods_room(state.command)) return;
  if (Room* room = room_here(state)) room->feature = kFeatureUnderwater;
}

void give_everything(GameState& state) {
  if (!line_is(state.command, "OBJ")) return;
  for (int i = 1; i <= kItemCount; ++i) {
    state.carried[static_cast<size_t>(i)] = 1;
  }
  state.carried[item::kCup] = 0;
}

}  // namespace

bool ends_immortal_mode(const GameState& state, std::string_view line) {
  return state.immortal && !line_is(line, kConfirmationCommand) &&
         state.player_name != kDeveloperMarkerName;
}

bool flood_changes(const GameState& state, double room) {
  return is_row(room, kRoomCount) && state.room(room).feature != kFeatureUnderwater;
}

void run_developer_commands(GameState& state, Console& console) {
  create(state);
  go_to(state, console);
  check_marker(state, console);
  flood(state);
  give_everything(state);
  if (line_is(state.command, "CALC")) show_point_totals(state, console);
}

void show_point_totals(GameState& state, Console& console) {
  // The strength part uses the single-precision 0.35 (a little below 0.35) and the table values
  // as floats, summed in double: 0.35 x 90 lies just below 31.5, so a monster of 90 hit points
  // and weapon 8 has strength 95, not 96. The conversions are to the nearest whole number.
  double available = 0;
  double strength_total = 0;
  double points_total = 0;
  int cakes = 0;
  int fish = 0;
  int red_scrolls = 0;
  for (int r = 1; r <= kRoomCount; ++r) {
    const Room& room = state.rooms[static_cast<size_t>(r)];
    if (room.object == item::kCake) ++cakes;
    if (room.object == item::kFish) ++fish;
    if (room.object == item::kRedScroll) ++red_scrolls;
    double strength = 0;
    double worth = 0;
    if (room.monster > 0 && is_row(room.monster, kMonsterCount)) {
      const MonsterStats m = state.monster_stats(static_cast<int>(to_index(room.monster)));
      const double weapon = m.weapon;
      strength = kHitPointWeight * static_cast<double>(m.hit_points) + weapon * weapon;
      worth = m.points;
    }
    available += static_cast<double>(to_index(0.5 * (worth + strength)));
    strength_total += static_cast<double>(to_index(strength));
    points_total += worth;
  }

  auto print_total = [&console](std::string_view label, double value) {
    console.print_text(label);
    console.print_number(value);
    console.end_line();
  };
  console.set_colour(9);
  print_total("Total Points Available : ", available);
  console.set_colour(7);
  print_total("Total Points (Monsters): ", strength_total);
  print_total("Total Points (Points)  : ", points_total);
  console.set_colour(12);
  for (const auto& [item_number, count] :
       {std::pair{item::kCake, cakes}, std::pair{item::kFish, fish},
        std::pair{item::kRedScroll, red_scrolls}}) {
    console.print_text("Total ");
    console.print_text(state.items[static_cast<size_t>(item_number)].name);
    console.print_text(" Available: ");
    console.print_number(count);
    console.end_line();
  }
  console.set_colour(7);
}

}  // namespace marrowen
