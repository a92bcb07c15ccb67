// The valid actions are worked out from the rules; the oracle plays them. From a snapshot it
// steps the empty line, and then each candidate, going back to the snapshot after each, and counts
// a candidate valid when its observation or the snapshot after it differs from the empty line's,
// and changing the state when the snapshot does.
// The two must agree in every state reached: on random walks of many seeds (a player, and the
// developer's immortal mode, which can go anywhere, flood rooms, take everything and create
// monsters), and along scripted games that reach the rare corners.
#include "agent/valid_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/session.h"
#include "commands/line_tests.h"

namespace marrowen {
namespace {

using Actions = std::vector<std::string_view>;

bool same_observation(const Observation& a, const Observation& b) {
  return a.text == b.text && a.reward == b.reward && a.points == b.points && a.level == b.level &&
         a.hit_points == b.hit_points && a.room == b.room && a.moves == b.moves &&
         a.done == b.done && a.won == b.won && a.died == b.died;
}

// What the oracle finds: the candidates that change the answer, and those that change the state.
struct Played {
  Actions answer;
  Actions state;
};

// Plays every candidate from the session's present state and leaves the session there.
Played oracle(Session& session) {
  Played played;
  if (session.done()) return played;
  const std::string start = session.snapshot();
  const Observation empty = session.step("");
  const std::string after_empty = session.snapshot();
  for (const std::string_view candidate : candidate_actions()) {
    session.restore(start);
    const Observation& seen = session.step(candidate);
    const bool state_differs = session.snapshot() != after_empty;
    if (!same_observation(seen, empty) || state_differs) played.answer.push_back(candidate);
    if (state_differs) played.state.push_back(candidate);
  }
  session.restore(start);
  return played;
}

std::string joined(const Actions& actions) {
  std::string text;
  for (const std::string_view action : actions) {
    if (!text.empty()) text += ", ";
    text += action;
  }
  return text;
}

// What the rules and the oracle say of one state, of both kinds, and what they disagree on.
struct Checker {
  long states = 0;
  long candidates = 0;
  long mismatches = 0;
  long state_changing = 0;  // candidates that change the state, of all states checked
  long answer_changing = 0;
  Actions listed;  // the answer kind
  Actions listed_state;

  // Checks the session's present state; `where` says how it was reached.
  void check(Session& session, const std::string& where) {
    if (session.done()) return;
    list_valid_actions(session.state(), session.random(), listed, Changes::kAnswer);
    list_valid_actions(session.state(), session.random(), listed_state, Changes::kState);
    // The masks flag exactly the listed candidates.
    for (const auto& [kind, list] :
         {std::pair{Changes::kAnswer, &listed}, std::pair{Changes::kState, &listed_state}}) {
      std::array<bool, kCandidateActionCount> mask{};
      mask.fill(true);
      mark_valid_actions(session.state(), session.random(), mask, kind);
      Actions flagged;
      for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i]) flagged.push_back(candidate_actions()[i]);
      }
      if (flagged != *list) {
        ++mismatches;
        ADD_FAILURE() << where << "\n  the mask flags " << joined(flagged) << "\n  the list holds "
                      << joined(*list);
      }
    }
    const Played played = oracle(session);
    ++states;
    candidates += static_cast<long>(kCandidateActionCount);
    answer_changing += static_cast<long>(played.answer.size());
    state_changing += static_cast<long>(played.state.size());
    compare(where, "", listed, played.answer);
    compare(where, " (changing the state)", listed_state, played.state);
  }

  void compare(const std::string& where, const char* kind, const Actions& rules,
               const Actions& played) {
    if (rules == played) return;
    ++mismatches;
    if (mismatches > 5) return;
    ADD_FAILURE() << where << "\n  the rules" << kind
                  << " leave out: " << joined(missing_from(played, rules)) << "\n  the rules"
                  << kind << " add: " << joined(missing_from(rules, played));
  }

  static Actions missing_from(const Actions& all, const Actions& some) {
    Actions missing;
    for (const std::string_view action : all) {
      if (std::find(some.begin(), some.end(), action) == some.end()) missing.push_back(action);
    }
    return missing;
  }
};

// Lines besides the candidates that a walk mixes in: other spellings the chain treats alike or
// apart, lower case, and for the developer the commands that reach the corners of the world.
const std::vector<std::string> kPlayerLines = {
    "",       "LOOK",        "KI",        "KILL",           "n",           "GET AXE",  "DROP X",
    "RECITE", "EXAMINE 4",   "READ SIGN", "TALK TO MERLIN", "UNLOCK DOOR", "TAKE AXE", "THROW",
    "QUIT ",  "KILL MERLIN", "REC "};
const std::vector<std::string> kDeveloperLines = {
    "OBJ",       "CALC",      "GOTO 5",    "U",         "CREATE 10",
    "CREATE 15", "CREATE 24", "CREATE 40", "CREATE 41", "CREATE 49"};

struct Walk {
  std::string name;  // the player's name: the developer name code makes it the developer's walk
  bool confirm;      // the developer types the confirmation command first
};

// A walk of `steps` lines: mostly valid actions, some other candidates, some other lines; for the
// developer a GOTO now and then to a room chosen at random.
void walk(Checker& checker, uint64_t seed, const Walk& kind, int steps) {
  Session session;
  session.reset(seed, kind.name);
  std::mt19937_64 chance(seed * 7919 + kind.name.size());
  const bool developer = kind.name == "WABEK472";
  std::string history = "seed " + std::to_string(seed) + ", name " + kind.name + ", lines:";
  Actions valid;
  for (int i = 0; i < steps && !session.done(); ++i) {
    checker.check(session, history);
    std::string line;
    if (i == 0 && developer) {
      line =
          kind.confirm ? "72" : std::string(candidate_actions()[chance() % kCandidateActionCount]);
    } else {
      session.valid_actions(valid);
      const auto roll = chance() % 100;
      if (roll < 70 && !valid.empty()) {
        line = std::string(valid[chance() % valid.size()]);
      } else if (roll < 85) {
        line = std::string(candidate_actions()[chance() % kCandidateActionCount]);
      } else if (developer && roll < 93) {
        const auto room = chance() % 116;
        line = "GOTO " + std::string(room < 100 ? "0" : "") + std::string(room < 10 ? "0" : "") +
               std::to_string(room);
      } else if (developer) {
        line = kDeveloperLines[chance() % kDeveloperLines.size()];
      } else {
        line = kPlayerLines[chance() % kPlayerLines.size()];
      }
    }
    // A quit ends the walk at the next move; most are let pass, so that walks go deeper.
    if (line == "QUIT" && chance() % 8 != 0) line = "SC";
    history += " [" + line + "]";
    session.step(line);
  }
}

// Walks of `steps` lines from each seed, checked at every state; the counts go to the log.
void check_walks(const Walk& kind, uint64_t seeds, int steps) {
  Checker checker;
  for (uint64_t seed = 1; seed <= seeds; ++seed) walk(checker, seed, kind, steps);
  std::cout << "[ valid actions ] " << kind.name << (kind.confirm ? ", confirmed" : "") << ": "
            << checker.states << " states of " << seeds << " seeds, " << checker.candidates
            << " candidates played, " << checker.answer_changing << " changing the answer, "
            << checker.state_changing << " the state, " << checker.mismatches << " mismatches\n";
  EXPECT_EQ(checker.mismatches, 0);
}

TEST(ValidActions, MatchThePlayedOnesOnAPlayersWalks) { check_walks({"ANN", false}, 40, 120); }

// Everywhere, flooded, holding everything, before created monsters and the cup.
TEST(ValidActions, MatchThePlayedOnesOnTheDevelopersWalks) {
  check_walks({"WABEK472", true}, 40, 120);
}

// The first line under the developer name code ends the mode and undoes its moves.
TEST(ValidActions, MatchThePlayedOnesBeforeTheDeveloperNameIsConfirmed) {
  check_walks({"WABEK472", false}, 60, 20);
}

// Scripted games into the corners that random walks seldom reach; every state along each is
// checked, and the last state's list of the given kind must hold or leave out the candidate.
struct Corner {
  const char* what;
  const char* name;
  std::vector<std::string> lines;
  std::string candidate;
  bool valid;
  Changes kind = Changes::kAnswer;
};

std::vector<std::string> repeated(std::vector<std::string> lines, const std::string& line, int n) {
  lines.insert(lines.end(), static_cast<size_t>(n), line);
  return lines;
}

const std::vector<std::string> kDarkDoorway = {"72",      "OBJ",     "GOTO 107", "KILL 22",
                                               "KILL 22", "KILL 22", "DROP 32"};

const std::vector<Corner> kCorners = {
    // Room 0 holds an elf under an empty blocked prefix: he stops every line, the empty one too.
    {"room 0 stops every line alike", "WABEK472", {"72", "GOTO 5"}, "REC", false},
    // Before the confirmation every line ends the mode and undoes its move.
    {"an unconfirmed developer's move is undone", "WABEK472", {}, "N", false},
    {"an unconfirmed developer's L leaves him in room 0", "WABEK472", {}, "L", true},
    // The developer's U floods the room it ends in, unless it is underwater already.
    {"U floods a dry room", "WABEK472", {"72"}, "U", true},
    {"U in a flooded room", "WABEK472", {"72", "U", "OBJ"}, "U", false},
    // Standing under water without the suit, a move into more water gets the same two messages
    // as the empty line, and a move onto dry land does not.
    {"water to water", "WABEK472", {"72", "GOTO 080"}, "N", false},
    {"water to dry land", "WABEK472", {"72", "GOTO 073"}, "E", true},
    {"in the dark without the lantern, a wall", "WABEK472", {"72", "GOTO 108"}, "N", false},
    {"in the dark without the lantern, the way out", "WABEK472", {"72", "GOTO 108"}, "W", true},
    // A quit is not undone, and a dead player cannot quit unless his food brings him back.
    {"QUIT after QUIT", "ANN", {"QUIT"}, "QUIT", false},
    {"QUIT drowned", "WABEK472", repeated({"72", "GOTO 080"}, "SC", 251), "QUIT", false},
    {"QUIT drowned with food to eat", "WABEK472",
     repeated(repeated({"72", "GOTO 080"}, "SC", 251), "OBJ", 1), "QUIT", true},
    {"QUIT deep under with food to eat", "WABEK472",
     repeated(repeated({"72", "GOTO 080"}, "SC", 280), "OBJ", 1), "QUIT", false},
    // Lines that only say something: the open spiral door, which keeps its key, and a second
    // copy of what the player holds.
    {"the spiral door opened again",
     "WABEK472",
     {"72", "OBJ", "GOTO 011", "UNLOCK"},
     "UNLOCK",
     true},
    {"the spiral door opened again changes nothing",
     "WABEK472",
     {"72", "OBJ", "GOTO 011", "UNLOCK"},
     "UNLOCK",
     false,
     Changes::kState},
    {"the spiral door opened first",
     "WABEK472",
     {"72", "OBJ", "GOTO 011"},
     "UNLOCK",
     true,
     Changes::kState},
    // At a dark doorway without the lantern (Sirius killed, the lantern dropped), E is refused:
    // the answer changes, the state does not.
    {"a dark doorway", "WABEK472", kDarkDoorway, "E", true},
    {"a dark doorway changes nothing", "WABEK472", kDarkDoorway, "E", false, Changes::kState},
    {"GET of a second AXE", "WABEK472", {"72", "OBJ"}, "GET", true},
    {"GET of a second AXE changes nothing",
     "WABEK472",
     {"72", "OBJ"},
     "GET",
     false,
     Changes::kState},
};

TEST(ValidActions, MatchThePlayedOnesInTheCorners) {
  Checker checker;
  for (const Corner& corner : kCorners) {
    SCOPED_TRACE(corner.what);
    Session session;
    session.reset(1, corner.name);
    for (const std::string& line : corner.lines) {
      checker.check(session, corner.what);
      session.step(line);
    }
    checker.check(session, corner.what);
    const Actions& listed = corner.kind == Changes::kState ? checker.listed_state : checker.listed;
    EXPECT_EQ(std::find(listed.begin(), listed.end(), corner.candidate) != listed.end(),
              corner.valid)
        << corner.candidate << " among " << joined(listed);
  }
  EXPECT_EQ(checker.mismatches, 0);
}

// A dead player whose cake and fish may or may not bring him back: whether QUIT counts then
// depends on the draws of the food, so the rules read the random source. Each seed gives other
// draws; the oracle decides, and both outcomes occur.
TEST(ValidActions, QuitOfADeadPlayerFollowsTheDrawsOfHisFood) {
  Checker checker;
  int quits = 0;
  constexpr int kSeeds = 40;
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    Session session;
    session.reset(seed, "WABEK472");
    for (const std::string& line : repeated({"72", "GOTO 080"}, "SC", 266 + seed % 4)) {
      session.step(line);
    }
    session.step("OBJ");
    checker.check(session, "seed " + std::to_string(seed));
    quits += std::count(checker.listed.begin(), checker.listed.end(), "QUIT");
  }
  EXPECT_EQ(checker.mismatches, 0);
  EXPECT_GT(quits, 0);
  EXPECT_LT(quits, kSeeds);
}

// The rules read the carried flag of item n for DROP n and KILL n without reading the number
// from the line: the number the command chain reads must be n.
TEST(ValidActions, TheNumberedCandidatesNameTheirItems) {
  const auto& candidates = candidate_actions();
  for (const std::string_view stem : {"DROP ", "KILL ", "EX "}) {
    const auto first = std::find(candidates.begin(), candidates.end(), std::string(stem) + "1");
    ASSERT_LE(first + kItemCount, candidates.end()) << stem;
    for (int n = 1; n <= kItemCount; ++n) {
      const std::string_view line = first[n - 1];
      EXPECT_EQ(line, std::string(stem) + std::to_string(n));
      EXPECT_EQ(item_argument(line), static_cast<float>(n)) << line;
    }
  }
}

TEST(ValidActions, NoneOnceTheGameHasEnded) {
  Session session;
  session.reset(1, "ANN");
  session.step("QUIT");
  session.step("L");
  ASSERT_TRUE(session.done());
  Actions listed{"N"};
  list_valid_actions(session.state(), session.random(), listed);
  EXPECT_TRUE(listed.empty());
  std::array<bool, kCandidateActionCount> mask{};
  mask.fill(true);
  mark_valid_actions(session.state(), session.random(), mask, Changes::kState);
  EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 0);
}

}  // namespace
}  // namespace marrowen
