#include "agent/valid_actions.h"

#include "commands/dispatch.h"
#include "commands/information.h"
#include "commands/line_tests.h"
#include "commands/locks.h"
#include "commands/movement.h"
#include "commands/objects.h"
#include "commands/scrolls.h"
#include "commands/verbs.h"
#include "devmode/developer.h"

// A candidate is valid when its line sets off something in the command chain, or in the
// finishing of the command, that the empty line does not. The empty line itself runs every stage
// that looks at no line: the guards of the room, the food that is eaten on any line, the
// developer step, the death check. So a candidate is compared with that, by the stages its words
// set off (found by the chain's own word tests) and the chain's own rules for each:
//
// - A monster that blocks the line's prefix stops it with a message and empties the line, which
//   then goes on as the empty line does: valid, unless the prefix is empty and the empty line is
//   stopped in the same way (then nothing is valid at all).
// - A line that opens with the verb of the room's notice or person shows its text.
// - Each verb has its own test below. A move is the subtle one: the guards may send the player
//   back with the very messages the empty line gets in the room he stands in, and the developer
//   step of a name not yet confirmed undoes every move of the line.

namespace marrowen {

namespace {

// The candidates' texts, spelt once at compile time so that the list hands out views of them.
struct Text {
  std::array<char, 16> chars{};
  size_t size = 0;
  constexpr std::string_view view() const { return {chars.data(), size}; }
};

constexpr Text spell(std::string_view word, int number = 0) {
  Text text;
  for (const char c : word) text.chars[text.size++] = c;
  if (number > 0) {
    text.chars[text.size++] = ' ';
    if (number >= 10) text.chars[text.size++] = static_cast<char>('0' + number / 10);
    text.chars[text.size++] = static_cast<char>('0' + number % 10);
  }
  return text;
}

// N, S, W, E, U, L, GET, READ, TALK, UNLOCK, EAT, SC, CON, REC, HELP, QUIT, then DROP 1 to
// DROP 40, KILL 1 to KILL 40, EX 1 to EX 40, then each scroll's line.
constexpr std::array<Text, kCandidateActionCount> make_texts() {
  std::array<Text, kCandidateActionCount> texts{};
  size_t n = 0;
  for (const std::string_view word : {"N", "S", "W", "E", "U", "L", "GET", "READ", "TALK", "UNLOCK",
                                      "EAT", "SC", "CON", "REC", "HELP", "QUIT"}) {
    texts[n++] = spell(word);
  }
  for (const std::string_view word : {"DROP", "KILL", "EX"}) {
    for (int i = 1; i <= kItemCount; ++i) texts[n++] = spell(word, i);
  }
  for (const std::string_view line : {"RECITE RED", "RECITE BLUE", "RECITE GREEN", "RECITE WHITE",
                                      "RECITE PINK", "RECITE PURPLE"}) {
    texts[n++] = spell(line);
  }
  return texts;
}

constexpr std::array<Text, kCandidateActionCount> kTexts = make_texts();

constexpr std::array<std::string_view, kCandidateActionCount> make_views() {
  std::array<std::string_view, kCandidateActionCount> views{};
  for (size_t i = 0; i < kTexts.size(); ++i) views[i] = kTexts[i].view();
  return views;
}

constexpr std::array<std::string_view, kCandidateActionCount> kViews = make_views();

// What a candidate's step changes, compared with the empty line's: nothing, the answer alone, or
// the state (and so the answer).
enum Change : unsigned char { kNone, kAnswer, kState };

// What a line finds at the prompt, worked out once for all candidates.
struct Moment {
  const GameState& state;
  const RandomSource& random;
  const Room& room;
  int monster;            // the room's monster, 0 for none
  std::string_view verb;  // of the room's notice or person; empty for none
  bool marker_undoes;     // immortal under a name not yet confirmed: this line ends the mode
  Landing stay;           // the empty line's guards
};

// Where the room stages of the chain leave a player whose line's moves took him to `room` (the
// guards, the return to Merlin of room 0 or of the line), then the developer step.
float settled(const Moment& m, std::string_view line, const Landing& landing) {
  if (m.marker_undoes) return m.state.described_room;
  return returns_to_merlin(line, landing.room) ? 1 : landing.room;
}

// A line that moves the player to `room` (or leaves him where he is) changes the state when the
// room stages leave him elsewhere than the empty line's do (the hit points then differ only with
// the room), and the answer when the guards say something else than to the empty line.
Change arrives(const Moment& m, std::string_view line, float room) {
  const float stays = settled(m, "", m.stay);
  if (room == m.state.current_room) {
    return settled(m, line, m.stay) != stays ? kState : kNone;
  }
  const Landing landing = land_through_guards(m.state, room);
  if (settled(m, line, landing) != stays) return kState;
  return landing.said != m.stay.said ? kAnswer : kNone;
}

using Test = Change (*)(const Moment&, std::string_view, float);

template <int Direction>
Change goes(const Moment& m, std::string_view line, float) {
  return arrives(m, line, m.room.exits[Direction]);
}

// Up, where the room has a way up; in immortal mode U also floods the room the line ends in,
// which changes the room unless it is underwater already.
Change goes_up(const Moment& m, std::string_view line, float) {
  const bool way_up = has_way_up(m.state);
  const float above = way_up ? room_above(m.state) : m.state.current_room;
  const Change move = arrives(m, line, above);
  if (move == kState || !m.state.immortal) return move;
  const Landing landing =
      above == m.state.current_room ? m.stay : land_through_guards(m.state, above);
  return flood_changes(m.state, settled(m, line, landing)) ? kState : move;
}

Change returns(const Moment& m, std::string_view line, float) {
  return arrives(m, line, m.state.current_room);
}

// SC and HELP always print, and only print.
Change prints(const Moment&, std::string_view, float) { return kAnswer; }

// L always forces a description, whose turn-start events draw from the random generator at
// least once (Merlin's chance of a visit), or the end sequence; under a developer name not yet
// confirmed the developer step puts the player into room 0 besides.
Change describes(const Moment&, std::string_view, float) { return kState; }

// Refused (which only says so) or picked up.
Change takes_object(const Moment& m, std::string_view, float) {
  if (holds_object_here(m.state)) return kAnswer;
  return can_pick_up(m.state) ? kState : kNone;
}

// READ and TALK are answered by the notice test that every line goes through.
Change never(const Moment&, std::string_view, float) { return kNone; }

// The door of the spiral keyhole keeps its key and opens again and again, with its message and
// no change once it is open.
Change unlocks(const Moment& m, std::string_view, float) {
  for (int lock = 1; lock <= kLockCount; ++lock) {
    if (lock_opens_here(m.state, lock)) {
      return opening_changes_state(m.state, lock) ? kState : kAnswer;
    }
  }
  return kNone;
}

Change eats(const Moment& m, std::string_view, float) { return can_eat(m.state) ? kState : kNone; }

Change considers_monster(const Moment& m, std::string_view, float) {
  return m.monster != 0 ? kAnswer : kNone;
}

// The hit points after the empty line's command pass, which the death check reads: the guards'
// damage, the food eaten on every line, the developer step's reset. Food only adds, so the random
// source is read (from a copy) only for a player whom the food might bring back from 0 or below.
float hit_points_after_line(const Moment& m) {
  if (m.marker_undoes) return kMortalHitPoints;
  const float hit_points = stored_sum(m.state.hit_points, -m.stay.damage);
  if (hit_points > 0) return hit_points;
  RandomSource random = m.random;
  return hit_points_after_food_eaten_at_once(m.state, hit_points, random);
}

// QUIT counts only while the player is playing when the command finishes, after the death check.
Change quits(const Moment& m, std::string_view, float) {
  if (m.state.game_over == GameOver::kQuit) return kNone;
  return hit_points_after_line(m) > 0 ? kState : kNone;
}

Change drops(const Moment& m, std::string_view, float item) {
  return can_drop(m.state, m.room, item) ? kState : kNone;
}

// A fight draws from the random generator at every tick; a weapon too weak to fight with costs
// the player a hit point.
Change attacks(const Moment& m, std::string_view, float weapon) {
  return attack_starts(m.state, m.monster, weapon) ? kState : kNone;
}

Change examines(const Moment&, std::string_view, float item) {
  return examines_item(item) ? kAnswer : kNone;
}

// Refused before a monster, which only says so; otherwise the scroll of that colour must be
// carried, and is used up.
Change recites(const Moment& m, std::string_view line, float) {
  if (m.monster != 0) return kAnswer;
  return can_recite(m.state, line) ? kState : kNone;
}

// Not constexpr, so that reaching it while the table of tests is made at compile time stops the
// build: a candidate sets off verbs of the chain that the valid actions have no rule for.
Test no_rule_for_these_verbs() { return nullptr; }

// The test for a line that sets off exactly `verbs`; where this list has no rule for them the
// table below does not compile, and the candidates must be given one. (Comparing the table's
// function pointers in a static_assert is no constant expression under the sanitizers.)
constexpr Test test_for(unsigned verbs) {
  struct Rule {
    unsigned verbs;
    Test test;
  };
  constexpr Rule kRules[] = {
      {0, never},
      {kVerbNorth, goes<kNorth>},
      {kVerbSouth, goes<kSouth>},
      {kVerbWest, goes<kWest>},
      {kVerbEast, goes<kEast>},
      {kVerbUp | kVerbFlood, goes_up},
      {kVerbReturnToMerlin, returns},
      {kVerbLook, describes},
      {kVerbHelp, prints},
      {kVerbPlayerStats, prints},
      {kVerbMonsterStats, considers_monster},
      {kVerbGet, takes_object},
      {kVerbUnlock, unlocks},
      {kVerbEat, eats},
      {kVerbQuit, quits},
      {kVerbDrop, drops},
      {kVerbAttack, attacks},
      {kVerbExamine, examines},
      {kVerbRecite, recites},
  };
  for (const Rule& rule : kRules) {
    if (rule.verbs == verbs) return rule.test;
  }
  return no_rule_for_these_verbs();
}

constexpr std::array<Test, kCandidateActionCount> make_tests() {
  std::array<Test, kCandidateActionCount> tests{};
  for (size_t i = 0; i < kViews.size(); ++i) tests[i] = test_for(verbs_of(kViews[i]));
  return tests;
}

constexpr std::array<Test, kCandidateActionCount> kTests = make_tests();

// The item number of each candidate, as the chain reads it from the line (0 for the lines that
// take none).
const std::array<float, kCandidateActionCount>& candidate_numbers() {
  static const std::array<float, kCandidateActionCount> numbers = [] {
    std::array<float, kCandidateActionCount> read{};
    for (size_t i = 0; i < kViews.size(); ++i) read[i] = item_argument(kViews[i]);
    return read;
  }();
  return numbers;
}

}  // namespace

const std::array<std::string_view, kCandidateActionCount>& candidate_actions() { return kViews; }

void list_valid_actions(const GameState& state, const RandomSource& random,
                        std::vector<std::string_view>& out, Changes changes) {
  out.clear();
  if (state.current_room != state.described_room) return;  // the game has ended
  const Room& room = state.here();
  const int monster = monster_here(state);
  const std::string_view blocked = state.here_text().blocked_command;
  // A monster that stops the empty line stops every line alike: nothing differs.
  if (monster_blocks(monster, blocked, "")) return;
  const Moment m{state,
                 random,
                 room,
                 monster,
                 notice_verb_here(state),
                 ends_immortal_mode(state, ""),
                 land_through_guards(state, state.current_room)};
  const std::array<float, kCandidateActionCount>& numbers = candidate_numbers();
  const Change wanted = changes == Changes::kState ? kState : kAnswer;
  for (size_t i = 0; i < kViews.size(); ++i) {
    const std::string_view line = kViews[i];
    // A line that the monster stops says so and goes on as the empty line.
    Change change = kAnswer;
    if (!monster_blocks(monster, blocked, line)) {
      change = kTests[i](m, line, numbers[i]);
      if (change == kNone && addresses_notice(m.verb, line)) change = kAnswer;
    }
    if (change >= wanted) out.push_back(line);
  }
}

}  // namespace marrowen
