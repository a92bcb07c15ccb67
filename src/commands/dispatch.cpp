#include "commands/dispatch.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "combat/fight.h"
#include "commands/information.h"
#include "commands/line_tests.h"
#include "commands/locks.h"
#include "commands/movement.h"
#include "commands/objects.h"
#include "commands/scrolls.h"
#include "devmode/developer.h"
#include "endgame/end_sequence.h"
#include "world/room_map.h"

// Every typed line runs once through the whole chain below, in its order; there is no parser.
// Each stage makes its own test, on the line, on the state, or both, and a line may set off
// several stages or none (then nothing at all is printed). Stages talk to each other only through
// the state and the line: a stage that empties the line or turns it into "X" makes every later
// word test fail, while the stages that look only at the state still run.
//
// Words are matched in one of two ways: the whole line (line_is) or a fixed number of leading
// characters (line_begins, a shorter line fails).

namespace marrowen {

namespace {

// 0. The armour worn is worked out afresh from what is carried before any stage looks at it.
void armour(GameState& state, Console&) { compute_armour(state); }

// 1. The room's monster blocks the command that begins with its room's blocked prefix (any
// length; the empty prefix of room 0 blocks every line).
void monster_blocks_command(GameState& state, Console& console) {
  const int monster = monster_here(state);
  if (monster == 0 || !line_begins(state.command, state.here_text().blocked_command)) return;
  console.print_text(monster_row(state, monster).name);
  console.print_text(" stops you!");
  console.end_line();
  state.command.clear();
}

// 2. READ or TALK at the room's notice or person.
void answer_notice(GameState& state, Console& console) {
  if (addresses_notice_here(state)) show_notice(state, console);
}

// 3-6. The compass moves, each the whole line of one letter.
constexpr std::array<std::string_view, 5> kDirectionWords = {"", "N", "S", "W", "E"};

template <int Direction>
void go(GameState& state, Console&) {
  if (line_is(state.command, kDirectionWords[Direction])) move_through_exit(state, Direction);
}
void go_up(GameState& state, Console&) {
  if (line_is(state.command, "U") && has_way_up(state)) move_up(state);
}

void help(GameState& state, Console& console) {
  if (line_is(state.command, "HELP")) show_help(state, console);
}

void spare_merlin(GameState& state, Console& console) {
  if (line_is(state.command, "KI MERLIN") || line_is(state.command, "KILL MERLIN")) {
    console.print_line("He wouldn't like it...");
  }
}

// 10-13. The guards look at the room the moves above have left the player in.
void guard_off_the_map(GameState& state, Console& console) {
  if (is_off_the_map(state)) refuse_room_off_the_map(state, console);
}
void guard_underwater(GameState& state, Console& console) {
  if (is_underwater_without_suit(state)) refuse_underwater_room(state, console);
}
void guard_dark(GameState& state, Console& console) {
  if (is_dark_without_light(state)) refuse_dark_room(state, console);
}
// The same test as the underwater guard, on the room that guard stepped back to: a refused move
// into the water costs nothing, standing in it without the suit costs 4 on every line.
void underwater_damage(GameState& state, Console& console) {
  if (is_underwater_without_suit(state)) suffer_underwater_damage(state, console);
}

void get_refused(GameState& state, Console& console) {
  if (line_begins(state.command, "GET") && holds_object_here(state)) {
    refuse_second_copy(state, console);
  }
}
void get(GameState& state, Console& console) {
  if (line_begins(state.command, "GET")) pick_up_object(state, console);
}
void drop(GameState& state, Console& console) {
  if (line_begins(state.command, "DROP ")) drop_item(state, console, item_argument(state.command));
}
void examine(GameState& state, Console& console) {
  if (!line_begins(state.command, "EX")) return;
  const float item = item_argument(state.command);
  if (item > 0 && item <= kItemCount)
    examine_item(state, console, static_cast<int>(to_index(item)));
}

// 18. Only with a monster in the room; a weapon that is not carried (or a number outside the item
// table) starts nothing and says nothing.
void attack(GameState& state, Console& console) {
  if (!line_begins(state.command, "KI")) return;
  const int monster = monster_here(state);
  if (monster == 0) return;
  const float weapon = item_argument(state.command);
  if (!state.carries(weapon)) return;
  console.print_text("You attack ");
  console.print_text(monster_row(state, monster).name);
  console.print_text(" with ");
  console.print_text(item_row(state, weapon).name);
  console.end_line();
  state.foe = state.here().monster;
  run_fight(state, console, static_cast<int>(to_index(weapon)));
}

void consider_monster(GameState& state, Console& console) {
  if (line_begins(state.command, "CON")) show_monster_stats(state, console);
}
void look(GameState& state, Console&) {
  if (line_begins(state.command, "L")) look_again(state);
}
void cake(GameState& state, Console& console) { eat_cake(state, console); }
void fish(GameState& state, Console& console) { eat_fish(state, console); }
void eat(GameState& state, Console& console) {
  if (line_begins(state.command, "EAT")) eat_seaweed(state, console);
}

template <int Lock>
void unlock(GameState& state, Console& console) {
  if (line_begins(state.command, "UNLOCK")) open_lock(state, console, Lock);
}

// 27. "RECITE" alone is six characters and so counts; "RECITE RED" does not. Room 0 is left
// whatever the line says.
void back_to_merlin(GameState& state, Console&) {
  if ((line_begins(state.command, "REC") && state.command.size() < 7) || state.current_room == 0) {
    return_to_merlin(state);
  }
}

void player_stats(GameState& state, Console& console) {
  if (line_is(state.command, "SC")) show_player_stats(state, console);
}
void recital_refused(GameState& state, Console& console) {
  if (line_begins(state.command, "RECITE") && monster_here(state) != 0) {
    refuse_recital(state, console);
  }
}
void recite(GameState& state, Console& console) {
  if (line_begins(state.command, "RECITE")) recite_scroll(state, console);
}
void exam_hint(GameState& state, Console& console) {
  if (line_begins(state.command, "EXAM")) show_exam_hint(state, console);
}

bool begins_with_any(std::string_view line, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [line](std::string_view word) { return line_begins(line, word); });
}

// 32-33. Verbs of other games, refused by name.
void refuse_other_verbs(GameState& state, Console& console) {
  if (!begins_with_any(state.command, {"TAKE", "MOVE", "STOP", "SAVE", "WEAR", "OPEN"})) return;
  console.print_text("That won't work in ");
  console.print_text(kTitle);
  console.print_text(". Type HELP for more info.");
  console.end_line();
}
void refuse_short_verbs(GameState& state, Console& console) {
  if (!begins_with_any(state.command, {"USE", "RUB", "INV", "PUT", "THR"})) return;
  console.print_text("That won't work in ");
  console.print_text(kTitle);
  console.print_text(".");
  console.end_line();
}

void developer_step(GameState& state, Console& console) {
  if (state.immortal) run_developer_commands(state, console);
}

// An empty line, then "Please use CAPS LOCK throughout this game." with CAPS LOCK blinking.
void show_caps_lock_notice(Console& console) {
  console.end_line();
  console.print_text("Please use ");
  console.set_colour(25);
  console.print_text("CAPS LOCK");
  console.set_colour(7);
  console.print_text(" throughout this game.");
  console.end_line();
}

// 41. On the line as the stages before have left it.
void caps_lock_check(GameState& state, Console& console) {
  const std::string& line = state.command;
  if (std::any_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    show_caps_lock_notice(console);
  }
}

// 42. Keeps game_over in step with the hit points; a quit stays.
void death_check(GameState& state, Console&) {
  if (!state.is_dead() && state.game_over == GameOver::kDied) state.game_over = GameOver::kPlaying;
  if (state.is_dead() && state.game_over == GameOver::kPlaying) state.game_over = GameOver::kDied;
}

// 43. QUIT, and the reminder to type L once the adventure is over.
void end_of_adventure(GameState& state, Console& console) { finish_command(state, console); }

struct Stage {
  int number;
  std::string_view name;
  void (*run)(GameState&, Console&);
};

// The chain, in its order.
constexpr std::array<Stage, 44> kStages = {{
    {0, "armour", armour},
    {1, "monster blocks the command", monster_blocks_command},
    {2, "READ or TALK", answer_notice},
    {3, "N", go<kNorth>},
    {4, "S", go<kSouth>},
    {5, "W", go<kWest>},
    {6, "E", go<kEast>},
    {7, "U", go_up},
    {8, "HELP", help},
    {9, "KI MERLIN, KILL MERLIN", spare_merlin},
    {10, "room off the map", guard_off_the_map},
    {11, "underwater without the suit", guard_underwater},
    {12, "dark without a light", guard_dark},
    {13, "underwater damage", underwater_damage},
    {14, "GET, one already held", get_refused},
    {15, "GET", get},
    {16, "DROP", drop},
    {17, "EX", examine},
    {18, "KI", attack},
    {19, "CON", consider_monster},
    {20, "L", look},
    {21, "the cake", cake},
    {22, "the fish", fish},
    {23, "EAT", eat},
    {24, "UNLOCK the safe", unlock<1>},
    {25, "UNLOCK the west way", unlock<2>},
    {26, "UNLOCK the star gate", unlock<3>},
    {27, "REC, or out of room 0", back_to_merlin},
    {28, "SC", player_stats},
    {29, "RECITE before a monster", recital_refused},
    {30, "RECITE", recite},
    {31, "EXAM", exam_hint},
    {32, "TAKE, MOVE, STOP, SAVE, WEAR, OPEN", refuse_other_verbs},
    {33, "USE, RUB, INV, PUT, THR", refuse_short_verbs},
    {34, "developer commands", developer_step},
    {35, "UNLOCK the fortress door", unlock<4>},
    {36, "UNLOCK the black door", unlock<5>},
    {37, "UNLOCK the darker black door", unlock<6>},
    {38, "UNLOCK the spiral door", unlock<7>},
    {39, "UNLOCK the strong door", unlock<8>},
    {40, "UNLOCK the great gates", unlock<9>},
    {41, "lower case", caps_lock_check},
    {42, "death check", death_check},
    {43, "QUIT, the end of the adventure", end_of_adventure},
}};

constexpr bool numbered_in_order() {
  for (size_t i = 0; i < kStages.size(); ++i) {
    if (kStages[i].number != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(numbered_in_order(), "the stages must stand in the order of their numbers");

}  // namespace

void dispatch_command(GameState& state, Console& console) {
  for (const Stage& stage : kStages) stage.run(state, console);
}

}  // namespace marrowen
