// The words that the stages of the command chain answer, each tested here once: by the stage
// itself, and by whatever must know what a line would set off without running it (the valid
// actions). A word is matched against the whole line or against its first characters; see
// world/command_words.h.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "devmode/developer.h"
#include "endgame/end_sequence.h"
#include "world/command_words.h"
#include "world/tables.h"

namespace marrowen {

constexpr std::string_view kDirectionWords[] = {"", "N", "S", "W", "E"};

// N, S, W or E as the whole line; `direction` is kNorth..kEast.
constexpr bool asks_move(std::string_view line, int direction) {
  return line_is(line, kDirectionWords[direction]);
}
constexpr bool asks_up(std::string_view line) { return line_is(line, "U"); }
constexpr bool asks_help(std::string_view line) { return line_is(line, "HELP"); }
constexpr bool spares_merlin(std::string_view line) {
  return line_is(line, "KI MERLIN") || line_is(line, "KILL MERLIN");
}
constexpr bool asks_get(std::string_view line) { return line_begins(line, "GET"); }
// "DROP " with its blank.
constexpr bool asks_drop(std::string_view line) { return line_begins(line, "DROP "); }
constexpr bool asks_examine(std::string_view line) { return line_begins(line, "EX"); }
constexpr bool asks_attack(std::string_view line) { return line_begins(line, "KI"); }
constexpr bool asks_monster_stats(std::string_view line) { return line_begins(line, "CON"); }
constexpr bool asks_look(std::string_view line) { return line_begins(line, "L"); }
constexpr bool asks_eat(std::string_view line) { return line_begins(line, "EAT"); }
constexpr bool asks_unlock(std::string_view line) { return line_begins(line, "UNLOCK"); }
// REC, and any line of fewer than 7 characters that begins so: "RECITE" alone counts, and keeps
// the scroll lines such as "RECITE RED" from counting.
constexpr bool asks_return_to_merlin(std::string_view line) {
  return line_begins(line, "REC") && line.size() < 7;
}
constexpr bool asks_player_stats(std::string_view line) { return line_is(line, "SC"); }
constexpr bool asks_recital(std::string_view line) { return line_begins(line, "RECITE"); }
constexpr bool asks_exam_hint(std::string_view line) { return line_begins(line, "EXAM"); }
// Verbs of other games, refused by name: the first four characters, or the first three.
constexpr bool begins_with_any(std::string_view line,
                               std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [line](std::string_view word) { return line_begins(line, word); });
}
constexpr bool names_other_verb(std::string_view line) {
  return begins_with_any(line, {"TAKE", "MOVE", "STOP", "SAVE", "WEAR", "OPEN"});
}
constexpr bool names_short_other_verb(std::string_view line) {
  return begins_with_any(line, {"USE", "RUB", "INV", "PUT", "THR"});
}
constexpr bool has_lower_case(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Every stage, of the chain and of finishing the command, that a line's words alone set off,
// as bits. The room's blocked prefix and its notice's verb are the room's and are not here.
enum Verb : unsigned {
  kVerbNorth = 1U << 0,
  kVerbSouth = 1U << 1,
  kVerbWest = 1U << 2,
  kVerbEast = 1U << 3,
  kVerbUp = 1U << 4,
  kVerbHelp = 1U << 5,
  kVerbSpareMerlin = 1U << 6,
  kVerbGet = 1U << 7,
  kVerbDrop = 1U << 8,
  kVerbExamine = 1U << 9,
  kVerbAttack = 1U << 10,
  kVerbMonsterStats = 1U << 11,
  kVerbLook = 1U << 12,
  kVerbEat = 1U << 13,
  kVerbUnlock = 1U << 14,
  kVerbReturnToMerlin = 1U << 15,
  kVerbPlayerStats = 1U << 16,
  kVerbRecite = 1U << 17,
  kVerbExamHint = 1U << 18,
  kVerbOtherGame = 1U << 19,
  kVerbLowerCase = 1U << 20,
  kVerbFlood = 1U << 21,      // the developer step
  kVerbDeveloper = 1U << 22,  // the developer step's other commands
  kVerbQuit = 1U << 23,
};

// The verbs that `line` sets off, by the very tests the stages make.
constexpr unsigned verbs_of(std::string_view line) {
  const std::pair<bool, Verb> tests[] = {
      {asks_move(line, kNorth), kVerbNorth},
      {asks_move(line, kSouth), kVerbSouth},
      {asks_move(line, kWest), kVerbWest},
      {asks_move(line, kEast), kVerbEast},
      {asks_up(line), kVerbUp},
      {asks_help(line), kVerbHelp},
      {spares_merlin(line), kVerbSpareMerlin},
      {asks_get(line), kVerbGet},
      {asks_drop(line), kVerbDrop},
      {asks_examine(line), kVerbExamine},
      {asks_attack(line), kVerbAttack},
      {asks_monster_stats(line), kVerbMonsterStats},
      {asks_look(line), kVerbLook},
      {asks_eat(line), kVerbEat},
      {asks_unlock(line), kVerbUnlock},
      {asks_return_to_merlin(line), kVerbReturnToMerlin},
      {asks_player_stats(line), kVerbPlayerStats},
      {asks_recital(line), kVerbRecite},
      {asks_exam_hint(line), kVerbExamHint},
      {names_other_verb(line) || names_short_other_verb(line), kVerbOtherGame},
      {has_lower_case(line), kVerbLowerCase},
      {floods_room(line), kVerbFlood},
      {is_developer_command(line), kVerbDeveloper},
      {asks_quit(line), kVerbQuit},
  };
  unsigned verbs = 0;
  for (const auto& [matches, verb] : tests) {
    if (matches) verbs |= verb;
  }
  return verbs;
}

}  // namespace marrowen
