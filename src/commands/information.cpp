/*
 * Prints the answers to the commands that only ask for information. The command chain tests the
 * typed line first and then calls one function here, so these functions take their subject from
 * the state or an item number and don't look at the line. The notice of a room takes two calls:
 * its verb is looked up for the line test, and its text is printed only when that test has passed.
 * A colour set on the console stays until the next set_colour.
 */
#include "commands/information.h"

#include <array>
#include <string_view>

#include "combat/fight.h"
#include "commands/line_tests.h"

namespace marrowen {

namespace {

// Decides only whether EX prints its armour sentence; the armour value shown by SC comes from
// compute_armour, which runs at the start of each command pass.
bool is_armour_item(int item) {
  return item == item::kArmour || item == item::kDiamondRing || item == item::kIceRing ||
         item == item::kDemonsBracelet || item == item::kOpaqueHelmet || item == item::kStarShield;
}

}  // namespace

std::string_view notice_verb_here(const GameState& state) {
  const float feature = state.here().feature;
  // A feature that names no row gives an empty verb, which addresses_notice can't match, so
  // show_notice is not reached for such a room.
  if (!is_row(feature, kNoticeRows)) return {};
  return state.notices[static_cast<size_t>(to_index(feature))].verb;
}

void show_notice(GameState& state, Console& console) {
  console.set_colour(10);
  // There is no range check here: the caller must first have matched the line against
  // notice_verb_here, which proves that the feature names a row.
  console.print_line(state.notices[static_cast<size_t>(to_index(state.here().feature))].text);
  console.set_colour(7);
}

void show_help(GameState& state, Console& console) {
  console.set_colour(12);
  console.print_line("Type L or LOOK to see where you are. Pick up things with GET.");
  console.print_line("Type REC to come back to Merlin if you're low on hit points (H).");
  console.print_line("Type READ to read signs or examine doors.");
  console.print_line("Type TALK to talk to people in brown text.");
  console.print_line("KILL n      uses weapon n to kill anyone in yellow text.");
  console.print_line("            e.g. if you have the AXE[ 9 ] type KILL 9");
  console.print_line("Type RECITE colour to use magic scrolls. e.g. RECITE RED");
  console.print_line("Type DROP <object number> to drop something. e.g. DROP 9");
  console.print_line("Type SC to find out stats about yourself or CON to see a monster's stats.");
  if (!state.carries(item::kArmour)) {
    console.print_line("Get armour to reduce monster damage during a fight.");
  }
  console.print_line("Type EX <object number> to examine something. e.g. EX 4");
  console.print_line("Type UNLOCK - when you think it's appropriate!");
  console.print_line("The order of weapon strength is :");
  console.print_line("OBLITERATE > crush > pound > slash > hit > knock > slap > miss");
  console.print_line("Type EAT to eat all food you're carrying. Type QUIT, then L to quit.");
  console.print_line(
      "You cannot save the game at any time. Type HELP to see this info at any time.");
}

void show_player_stats(GameState& state, Console& console) {
  // The next level's threshold. The table ends at the last level, so a player who holds it is
  // measured against the last threshold rather than a row that does not exist.
  long long next = to_index(state.level) + 1;
  if (next > kLevelCount) next = kLevelCount;
  // A negative row would become a huge index in the cast to size_t below; level -3 gives -2, which
  // is raised to row 0.
  if (next < 0) next = 0;
  const double threshold = state.level_thresholds[static_cast<size_t>(next)];

  console.print_text("You require ");
  // The 1 is added because points must pass the threshold, not just reach it: with a threshold of
  // 500 and 450 points it prints 51, and with exactly 500 points it prints 1.
  console.print_number(threshold - static_cast<double>(state.points) + 1);
  console.print_text(" more to level.");
  console.end_line();
  console.print_text("Your Hitroll is ");
  console.print_number(state.hit_roll);
  console.print_text("/ 1000");
  console.end_line();
  console.print_text("Your armour is ");
  console.print_number(state.armour);
  console.print_text("/ 9");
  console.end_line();
  console.print_text("For: ");
  console.print_number(state.hits_for);
  console.print_text(" v ");
  console.print_number(state.hits_against);
  console.print_text(" :Against");
  console.end_line();
}

void show_monster_stats(GameState& state, Console& console) {
  const int monster = monster_here(state);
  if (monster == 0) return;
  console.print_text(monster_row(state, monster).name);
  console.print_text(" has ");
  console.print_number(state.monster_stats(monster).hit_points);
  console.print_text(" hit points and his weapon can ");
  console.print_text(choose_monster_blow_word(state));
  console.print_text(" you.");
  console.end_line();
}

void examine_item(GameState& state, Console& console, int item) {
  // Row kItemCount is itself an item, so the test is > and not >=.
  if (item < 0 || item > kItemCount) return;
  const Item& row = state.items[static_cast<size_t>(item)];
  console.end_line();
  console.print_text("You examine the ");
  console.print_text(row.name);
  console.end_line();

  console.set_colour(6);
  // The tests from here on are independent, so one item can get several sentences or none.
  if (row.strength > 0) {
    console.print_text("It can be used as a weapon of strength ");
    console.print_number(row.strength);
    console.print_text(".");
    console.end_line();
  }
  if (is_armour_item(item)) console.print_line("It adds to your armour.");
  if (item == item::kCup) console.print_line("It gives you bonus points at the end.");
  if (row.kind == 2) console.print_line("It is worn, rather than carried.");
  // An item of kind 1 with strength 2 gets both this sentence and the weapon one; from strength 3
  // up, only the weapon one.
  if (row.kind == 1 && row.strength < 3) console.print_line("It is an object that can be carried.");
  const std::string_view name = row.name;
  // The hints for magic and keys depend on capital letters in the item's name, so renaming an item
  // can add or remove them.
  if (name.find("MAGIC") != std::string_view::npos ||
      name.find("SCROLL") != std::string_view::npos) {
    console.print_line("It has a magic feel about it.");
  }
  if (name.find("KEY") != std::string_view::npos) {
    console.print_line("It looks like it might UNLOCK something.");
  }
}

// The state has no name here because the text is the same in every room.
void show_exam_hint(GameState&, Console& console) {
  console.print_line("Use READ to examine things in brown type, EX <n> for objects.");
}

}  // namespace marrowen
