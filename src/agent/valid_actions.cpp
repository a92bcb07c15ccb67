#include "agent/valid_actions.h"

#include <algorithm>
#include <iterator>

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
  float stays;            // where the empty line leaves the player; see settled()
};

// Where the room stages of the chain leave a player whose line's moves took him to `room` (the
// guards, the return to Merlin of room 0 or of the line), then the developer step.
float settled(const GameState& state, bool marker_undoes, std::string_view line,
              const Landing& landing) {
  if (marker_undoes) return state.described_room;
  return returns_to_merlin(line, landing.room) ? 1 : landing.room;
}
float settled(const Moment& m, std::string_view line, const Landing& landing) {
  return settled(m.state, m.marker_undoes, line, landing);
}

// A line that moves the player to `room` (or leaves him where he is) changes the state when the
// room stages leave him elsewhere than the empty line's do (the hit points then differ only with
// the room), and the answer when the guards say something else than to the empty line.
Change arrives(const Moment& m, std::string_view line, float room) {
  if (room == m.state.current_room) {
    return settled(m, line, m.stay) != m.stays ? kState : kNone;
  }
  const Landing landing = land_through_guards(m.state, room);
  if (settled(m, line, landing) != m.stays) return kState;
  return landing.said != m.stay.said ? kAnswer : kNone;
}

// A single line's test, given the candidate's number.
using Test = Change (*)(const Moment&, size_t);

template <int Direction>
Change goes(const Moment& m, size_t candidate) {
  const std::string_view line = kViews[candidate];
  return arrives(m, line, m.room.exits[Direction]);
}

// Up, where the room has a way up; in immortal mode U also floods the room the line ends in,
// which changes the room unless it is underwater already.
Change goes_up(const Moment& m, size_t candidate) {
  const std::string_view line = kViews[candidate];
  const bool way_up = has_way_up(m.state);
  const float above = way_up ? room_above(m.state) : m.state.current_room;
  const Change move = arrives(m, line, above);
  if (move == kState || !m.state.immortal) return move;
  const Landing landing =
      above == m.state.current_room ? m.stay : land_through_guards(m.state, above);
  return flood_changes(m.state, settled(m, line, landing)) ? kState : move;
}

Change returns(const Moment& m, size_t candidate) {
  const std::string_view line = kViews[candidate];
  return arrives(m, line, m.state.current_room);
}

// SC and HELP always print, and only print.
Change prints(const Moment&, size_t) { return kAnswer; }

// L always forces a description, whose turn-start events draw from the random generator at
// least once (Merlin's chance of a visit), or the end sequence; under a developer name not yet
// confirmed the developer step puts the player into room 0 besides.
Change describes(const Moment&, size_t) { return kState; }

// Refused (which only says so) or picked up.
Change takes_object(const Moment& m, size_t) {
  if (holds_object_here(m.state)) return kAnswer;
  return can_pick_up(m.state) ? kState : kNone;
}

// READ and TALK are answered by the notice test that every line goes through.
Change never(const Moment&, size_t) { return kNone; }

// The door of the spiral keyhole keeps its key and opens again and again, with its message and
// no change once it is open.
Change unlocks(const Moment& m, size_t) {
  for (int lock = 1; lock <= kLockCount; ++lock) {
    if (lock_opens_here(m.state, lock)) {
      return opening_changes_state(m.state, lock) ? kState : kAnswer;
    }
  }
  return kNone;
}

Change eats(const Moment& m, size_t) { return can_eat(m.state) ? kState : kNone; }

Change considers_monster(const Moment& m, size_t) { return m.monster != 0 ? kAnswer : kNone; }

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
Change quits(const Moment& m, size_t) {
  if (m.state.game_over == GameOver::kQuit) return kNone;
  return hit_points_after_line(m) > 0 ? kState : kNone;
}

// The item of the scroll that each candidate recites, 0 for none. can_recite() holds for a line
// exactly when it is the whole line of a scroll that the player carries, so it is asked once, of
// a game that carries just one item, for every item.
const std::array<int, kCandidateActionCount>& scrolls_recited() {
  static const std::array<int, kCandidateActionCount> scrolls = [] {
    std::array<int, kCandidateActionCount> found{};
    GameState probe;
    for (int item = 1; item <= kItemCount; ++item) {
      probe.carried.fill(0);
      probe.carried[static_cast<size_t>(item)] = 1;
      for (size_t i = 0; i < kViews.size(); ++i) {
        if (can_recite(probe, kViews[i])) found[i] = item;
      }
    }
    return found;
  }();
  return scrolls;
}

// Refused before a monster, which only says so; otherwise the scroll of that colour must be
// carried, and is used up.
Change recites(const Moment& m, size_t candidate) {
  if (m.monster != 0) return kAnswer;
  const int scroll = scrolls_recited()[candidate];
  return scroll != 0 && m.state.carried[static_cast<size_t>(scroll)] == 1 ? kState : kNone;
}

// The numbered lines come in families, DROP n, KILL n and EX n for every item n, each its stem
// and the number: their tests read nothing of a line but its number, and their stems are all the
// room's blocked prefix and notice verb ever see of most of them, so they are worked out for the
// whole family at once. The other candidates, the single lines, have a test each.
constexpr size_t kSingleLines = 16;  // N .. QUIT, before the families
constexpr std::string_view kFamilyStems[] = {"DROP ", "KILL ", "EX "};
constexpr unsigned kFamilyVerbs[] = {kVerbDrop, kVerbAttack, kVerbExamine};
constexpr size_t kFamilyCount = std::size(kFamilyStems);
constexpr size_t family_start(size_t family) { return kSingleLines + family * kItemCount; }
constexpr size_t kScrollLines = family_start(kFamilyCount);  // the RECITE lines, after them

// Not constexpr, so that reaching it while the table of tests is made at compile time stops the
// build: a candidate sets off verbs of the chain that the valid actions have no rule for.
Test no_rule_for_these_verbs() { return nullptr; }

// The test for a single line that sets off exactly `verbs`; where this list has no rule for them
// the table below does not compile, and the candidates must be given one. (Comparing the table's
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
      {kVerbRecite, recites},
  };
  for (const Rule& rule : kRules) {
    if (rule.verbs == verbs) return rule.test;
  }
  return no_rule_for_these_verbs();
}

// The single lines' candidate numbers and tests, the families' members left out.
struct Single {
  size_t candidate;
  Test test;
};
constexpr size_t kSingleCount = kCandidateActionCount - kFamilyCount * kItemCount;

// Stops the build when a family's member is not its stem and number, or sets off other verbs
// than the family's (then it needs a test of its own).
bool family_member_breaks_the_rules() { return true; }

constexpr std::array<Single, kSingleCount> make_singles() {
  std::array<Single, kSingleCount> singles{};
  size_t n = 0;
  for (size_t i = 0; i < kViews.size(); ++i) {
    if (i >= kSingleLines && i < kScrollLines) {
      const size_t family = (i - kSingleLines) / kItemCount;
      const size_t number = (i - kSingleLines) % kItemCount + 1;
      if (kViews[i] != spell(kFamilyStems[family].substr(0, kFamilyStems[family].size() - 1),
                             static_cast<int>(number))
                           .view() ||
          verbs_of(kViews[i]) != kFamilyVerbs[family]) {
        family_member_breaks_the_rules();
      }
      continue;
    }
    singles[n++] = {i, test_for(verbs_of(kViews[i]))};
  }
  return singles;
}

constexpr std::array<Single, kSingleCount> kSingles = make_singles();

// Whether the EX family's test holds for each member: examines_item() of its item (the members
// are spelt with the items' numbers in order, which make_singles() checks).
const std::array<Change, kItemCount>& examined() {
  static const std::array<Change, kItemCount> examines = [] {
    std::array<Change, kItemCount> read{};
    for (size_t k = 0; k < read.size(); ++k) {
      read[k] = examines_item(static_cast<double>(k + 1)) ? kAnswer : kNone;
    }
    return read;
  }();
  return examines;
}

// Whether the members of the family of `stem` (each the stem and at least one digit) begin with
// `prefix`: all alike when the prefix is no longer than the stem, none when it does not go on
// from the stem; else it depends on the number, and the answer is "each".
enum class Members : unsigned char { kNone, kAll, kEach };
Members begin_with(std::string_view stem, std::string_view prefix) {
  if (prefix.size() <= stem.size())
    return line_begins(stem, prefix) ? Members::kAll : Members::kNone;
  return line_begins(prefix, stem) ? Members::kEach : Members::kNone;
}

// The same for addresses_notice(): a line longer than three characters whose first four are the
// verb. A verb of another length matches no line.
Members address_notice(std::string_view stem, std::string_view verb) {
  if (verb.size() != 4) return Members::kNone;
  if (stem.size() >= 4) return addresses_notice(verb, stem) ? Members::kAll : Members::kNone;
  return line_begins(verb, stem) ? Members::kEach : Members::kNone;
}

// Every candidate's change, in the candidates' order, or false when no candidate can be valid.
// Lines that a monster stops say so and go on as the empty line does; a line that opens with
// the notice's verb shows its text (which matters only to the answer, so `wanted` kState skips
// it).
bool work_out_changes(const GameState& state, const RandomSource& random, Change wanted,
                      std::array<Change, kCandidateActionCount>& changes) {
  if (state.current_room != state.described_room) return false;  // the game has ended
  const Room& room = state.here();
  const int monster = monster_here(state);
  const std::string_view blocked = state.here_text().blocked_command;
  // A monster that stops the empty line stops every line alike: nothing differs.
  if (monster_blocks(monster, blocked, "")) return false;
  const bool marker_undoes = ends_immortal_mode(state, "");
  const Landing stay = land_through_guards(state, state.current_room);
  const Moment m{state,
                 random,
                 room,
                 monster,
                 wanted == kState ? std::string_view() : notice_verb_here(state),
                 marker_undoes,
                 stay,
                 settled(state, marker_undoes, "", stay)};
  for (const Single& single : kSingles) {
    const std::string_view line = kViews[single.candidate];
    Change change = kAnswer;
    if (!monster_blocks(monster, blocked, line)) {
      change = single.test(m, single.candidate);
      if (change == kNone && addresses_notice(m.verb, line)) change = kAnswer;
    }
    changes[single.candidate] = change;
  }

  // The families' tests: can_drop(), attack_starts() and examines_item(), with each item's
  // carried flag (the one carries() tests for its number) read once for both that read it.
  const Change drop_change = room.object == 0 ? kState : kNone;
  const Change kill_change = monster != 0 ? kState : kNone;
  const float* const carried = &state.carried[1];
  Change* const drop = &changes[family_start(0)];
  Change* const kill = &changes[family_start(1)];
  for (size_t k = 0; k < kItemCount; ++k) {
    const auto held = static_cast<unsigned char>(carried[k] == 1 ? 1 : 0);
    drop[k] = static_cast<Change>(held * drop_change);
    kill[k] = static_cast<Change>(held * kill_change);
  }
  const std::array<Change, kItemCount>& examines = examined();
  std::copy(examines.begin(), examines.end(), &changes[family_start(2)]);
  // Then the monster's blocked prefix and the notice's verb, which only the first characters
  // meet.
  for (size_t family = 0; family < kFamilyCount; ++family) {
    const std::string_view stem = kFamilyStems[family];
    Change* const member = &changes[family_start(family)];
    const std::string_view* const line = &kViews[family_start(family)];
    const Members notice = address_notice(stem, m.verb);
    if (notice != Members::kNone) {
      for (size_t k = 0; k < kItemCount; ++k) {
        if (member[k] == kNone && (notice == Members::kAll || addresses_notice(m.verb, line[k]))) {
          member[k] = kAnswer;
        }
      }
    }
    const Members stopped = monster != 0 ? begin_with(stem, blocked) : Members::kNone;
    if (stopped != Members::kNone) {
      for (size_t k = 0; k < kItemCount; ++k) {
        if (stopped == Members::kAll || line_begins(line[k], blocked)) member[k] = kAnswer;
      }
    }
  }
  return true;
}

}  // namespace

const std::array<std::string_view, kCandidateActionCount>& candidate_actions() { return kViews; }

void list_valid_actions(const GameState& state, const RandomSource& random,
                        std::vector<std::string_view>& out, Changes changes) {
  out.clear();
  const Change wanted = changes == Changes::kState ? kState : kAnswer;
  std::array<Change, kCandidateActionCount> change;
  if (!work_out_changes(state, random, wanted, change)) return;
  // Copied a run of consecutive valid candidates at a time: the families' members are often
  // all valid or all not.
  const std::string_view* const views = kViews.data();
  for (size_t i = 0; i < kViews.size();) {
    while (i < kViews.size() && change[i] < wanted) ++i;
    const size_t run = i;
    while (i < kViews.size() && change[i] >= wanted) ++i;
    out.insert(out.end(), views + run, views + i);
  }
}

void mark_valid_actions(const GameState& state, const RandomSource& random,
                        std::span<bool, kCandidateActionCount> mask, Changes changes) {
  const Change wanted = changes == Changes::kState ? kState : kAnswer;
  std::array<Change, kCandidateActionCount> change;
  if (!work_out_changes(state, random, wanted, change)) {
    std::fill(mask.begin(), mask.end(), false);
    return;
  }
  for (size_t i = 0; i < kViews.size(); ++i) mask[i] = change[i] >= wanted;
}

}  // namespace marrowen
