#include "commands/dispatch.h"

#include <array>
#include <iterator>
#include <string_view>

#include "combat/fight.h"
#include "commands/information.h"
#include "commands/line_tests.h"
#include "commands/locks.h"
#include "commands/movement.h"
#include "commands/objects.h"
#include "commands/scrolls.h"
#include "commands/verbs.h"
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
// characters (line_begins, a shorter line fails); each stage's word is tested in verbs.h, where
// the valid actions read what a line would set off.

namespace marrowen {

namespace {

// 0. The armour worn is worked out afresh from what is carried before any stage looks at it.
void armour(GameState& state, Console&) { compute_armour(state); }

// 1. The room's monster blocks the command that begins with its room's blocked prefix (any
// length; the empty prefix of room 0 blocks every line).
void monster_blocks_command(GameState& state, Console& console) {
  const int monster = monster_here(state);
  if (!monster_blocks(monster, state.here_text().blocked_command, state.command)) return;
  console.print_text(monster_row(state, monster).name);
  console.print_text(" stops you!");
  console.end_line();
  state.command.clear();
}

// 2. READ or TALK at the room's notice or person.
void answer_notice(GameState& state, Console& console) {
  if (addresses_notice(notice_verb_here(state), state.command)) show_notice(state, console);
}

// 3-6. The compass moves, each the whole line of one letter.
template <int Direction>
void go(GameState& state, Console&) {
  if (asks_move(state.command, Direction)) move_through_exit(state, Direction);
}
void go_up(GameState& state, Console&) {
  if (asks_up(state.command) && has_way_up(state)) move_up(state);
}

void help(GameState& state, Console& console) {
  if (asks_help(state.command)) show_help(state, console);
}

void spare_merlin(GameState& state, Console& console) {
  if (spares_merlin(state.command)) console.print_line("He wouldn't like it...");
}

// 10-13. The guards look at the room the moves above have left the player in.
template <int Guard>
void guard(GameState& state, Console& console) {
  run_guard(state, console, Guard);
}
static_assert(kGuardCount == 4, "stages 10 to 13 run the four guards");

void get_refused(GameState& state, Console& console) {
  if (asks_get(state.command) && holds_object_here(state)) refuse_second_copy(state, console);
}
void get(GameState& state, Console& console) {
  if (asks_get(state.command)) pick_up_object(state, console);
}
void drop(GameState& state, Console& console) {
  if (asks_drop(state.command)) drop_item(state, console, item_argument(state.command));
}
void examine(GameState& state, Console& console) {
  if (!asks_examine(state.command)) return;
  const float item = item_argument(state.command);
  if (examines_item(item)) examine_item(state, console, static_cast<int>(to_index(item)));
}

// 18. Only with a monster in the room; a weapon that is not carried (or a number outside the item
// table) starts nothing and says nothing.
void attack(GameState& state, Console& console) {
  if (!asks_attack(state.command)) return;
  const int monster = monster_here(state);
  const float weapon = item_argument(state.command);
  if (!attack_starts(state, monster, weapon)) return;
  console.print_text("You attack ");
  console.print_text(monster_row(state, monster).name);
  console.print_text(" with ");
  console.print_text(item_row(state, weapon).name);
  console.end_line();
  state.foe = state.here().monster;
  run_fight(state, console, static_cast<int>(to_index(weapon)));
}

void consider_monster(GameState& state, Console& console) {
  if (asks_monster_stats(state.command)) show_monster_stats(state, console);
}
void look(GameState& state, Console&) {
  if (asks_look(state.command)) look_again(state);
}
// 21-22. Whatever the line says.
template <int Food>
void eat_food(GameState& state, Console& console) {
  eat_at_once(state, console, kFoodEatenAtOnce[Food]);
}
static_assert(std::size(kFoodEatenAtOnce) == 2, "stages 21 and 22 eat the food eaten at once");
void eat(GameState& state, Console& console) {
  if (asks_eat(state.command)) eat_seaweed(state, console);
}

template <int Lock>
void unlock(GameState& state, Console& console) {
  if (asks_unlock(state.command)) open_lock(state, console, Lock);
}

// 27. Room 0 is left whatever the line says.
void back_to_merlin(GameState& state, Console&) {
  if (returns_to_merlin(state.command, state.current_room)) return_to_merlin(state);
}

void player_stats(GameState& state, Console& console) {
  if (asks_player_stats(state.command)) show_player_stats(state, console);
}
void recital_refused(GameState& state, Console& console) {
  if (asks_recital(state.command) && monster_here(state) != 0) refuse_recital(state, console);
}
void recite(GameState& state, Console& console) {
  if (asks_recital(state.command)) recite_scroll(state, console);
}
void exam_hint(GameState& state, Console& console) {
  if (asks_exam_hint(state.command)) show_exam_hint(state, console);
}

// 32-33. Verbs of other games, refused by name.
void refuse_other_verbs(GameState& state, Console& console) {
  if (!names_other_verb(state.command)) return;
  console.print_text("That won't work in ");
  console.print_text(kTitle);
  console.print_text(". Type HELP for more info.");
  console.end_line();
}
void refuse_short_verbs(GameState& state, Console& console) {
  if (!names_short_other_verb(state.command)) return;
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
  if (has_lower_case(state.command)) show_caps_lock_notice(console);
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
    {10, "room off the map", guard<0>},
    {11, "underwater without the suit", guard<1>},
    {12, "dark without a light", guard<2>},
    {13, "underwater damage", guard<3>},
    {14, "GET, one already held", get_refused},
    {15, "GET", get},
    {16, "DROP", drop},
    {17, "EX", examine},
    {18, "KI", attack},
    {19, "CON", consider_monster},
    {20, "L", look},
    {21, "the cake", eat_food<0>},
    {22, "the fish", eat_food<1>},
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
