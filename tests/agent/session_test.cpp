// The agent session: its observations and figures, its refusals, and snapshots that carry the
// whole future of a game (and nothing of the step before).
#include "agent/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/checksum.h"
#include "agent/snapshot.h"
#include "agent/valid_actions.h"
#include "console/random.h"

namespace marrowen::testing {
namespace {

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The observations of `lines` from where the session stands, each with its figures.
std::vector<std::string> play(Session& session, const std::vector<std::string>& lines) {
  std::vector<std::string> seen;
  for (const std::string& line : lines) {
    if (session.done()) break;
    const Observation& o = session.step(line);
    seen.push_back(o.text + "|" + std::to_string(o.reward) + "," + std::to_string(o.points) + "," +
                   std::to_string(o.level) + "," + std::to_string(o.hit_points) + "," +
                   std::to_string(o.room) + "," + std::to_string(o.moves) + "," +
                   std::to_string(o.done) + std::to_string(o.won) + std::to_string(o.died));
  }
  return seen;
}

// A walk of valid actions, mostly, as a player might go.
std::vector<std::string> walk(uint64_t seed, size_t length) {
  Session session;
  session.reset(seed, seed % 2 ? "AGENT" : "WABEK472");
  std::mt19937_64 chooser(seed);
  std::vector<std::string> lines;
  std::vector<std::string_view> valid;
  while (lines.size() < length && !session.done()) {
    session.valid_actions(valid);
    if (valid.empty()) break;
    std::string line(valid[chooser() % valid.size()]);
    if (line == "QUIT") continue;
    lines.push_back(line);
    session.step(line);
  }
  return lines;
}

TEST(Session, ObservationsEndAtThePromptWithTheFigures) {
  Session session;
  const Observation& start = session.reset(3, "Ann");
  EXPECT_EQ(start.text.rfind("MARROWEN v", 0), 0u);
  EXPECT_NE(start.text.find("Enter your name:Ann\n"), std::string::npos);
  EXPECT_TRUE(ends_with(start.text, "\n 100 H   0 P>")) << start.text;
  EXPECT_EQ(start.moves, 0);
  EXPECT_EQ(start.room, 1);
  session.step("GET");
  session.step("N");
  const Observation& kill = session.step("KILL 9");
  EXPECT_EQ(kill.text.rfind("You attack an elf with AXE\n", 0), 0u);
  EXPECT_EQ(kill.reward, 5);
  EXPECT_EQ(kill.points, 5);
  EXPECT_EQ(kill.moves, 3);
  EXPECT_EQ(session.step("SC").reward, 0);
  // Typed lines are kept as a line reader keeps them: control characters dropped.
  EXPECT_EQ(session.step("S\tC").text, session.step("SC").text);
}

TEST(Session, EndsWithTheEndScreensAnsweredAndRefusesWhatMakesNoSense) {
  Session session;
  EXPECT_THROW(session.step("N"), std::logic_error);
  EXPECT_THROW(session.snapshot(), std::logic_error);
  EXPECT_TRUE(session.valid_actions().empty());
  EXPECT_THROW(session.reset(1, ""), std::invalid_argument);
  EXPECT_THROW(session.reset(1, " ,Ann"), std::invalid_argument);
  session.reset(1);
  EXPECT_FALSE(session.step("QUIT").done);
  const Observation& end = session.step("L");
  EXPECT_TRUE(end.done);
  EXPECT_FALSE(end.won || end.died);
  EXPECT_NE(end.text.find("You quit."), std::string::npos);
  EXPECT_TRUE(ends_with(end.text, "\nPress [RETURN] to finish\n")) << end.text;
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_TRUE(session.valid_actions().empty());
  EXPECT_THROW(session.step("N"), std::logic_error);
  // A new game in the same session shows what a first one shows.
  Session fresh;
  EXPECT_EQ(session.reset(1).text, fresh.reset(1).text);
}

// A reset is a new game whole, whatever the session did before: its observation is the first
// one's, byte for byte.
TEST(Session, EveryResetShowsWhatTheFirstShows) {
  const std::string first = Session().reset(7, "Ann").text;
  Session ended;
  ended.reset(2);
  play(ended, {"QUIT", "L"});
  ASSERT_TRUE(ended.done());
  Session mid_game;
  mid_game.reset(2);
  play(mid_game, {"GET", "N"});
  Session restored;
  restored.restore(mid_game.snapshot());
  Session restored_in_game;
  restored_in_game.reset(3);
  restored_in_game.restore(mid_game.snapshot());
  Session twice;
  twice.reset(7, "Ann");
  const std::pair<const char*, Session*> cases[] = {
      {"after an ended game", &ended},
      {"in the middle of a game", &mid_game},
      {"after a restore", &restored},
      {"after a restore in a game", &restored_in_game},
      {"after a reset", &twice}};
  for (const auto& [when, session] : cases) {
    EXPECT_TRUE(session->reset(7, "Ann").text == first) << when;
  }
}

TEST(Session, SnapshotsCarryTheWholeFuture) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const std::vector<std::string> lines = walk(seed, 120);
    const size_t cut = lines.size() / 3;
    const std::vector<std::string> before(lines.begin(), lines.begin() + cut);
    const std::vector<std::string> after(lines.begin() + cut, lines.end());
    Session session;
    session.reset(seed, seed % 2 ? "AGENT" : "WABEK472");
    play(session, before);
    const std::string snapshot = session.snapshot();
    const std::vector<std::string> expected = play(session, after);
    // Back in the same session, and in a new one never reset: the same future, and the same
    // snapshot right after the restore.
    Session fresh;
    for (Session* s : {&session, &fresh}) {
      const Observation& restored = s->restore(snapshot);
      EXPECT_EQ(restored.text, "");
      EXPECT_EQ(restored.reward, 0);
      EXPECT_EQ(restored.moves, static_cast<long>(cut));
      EXPECT_EQ(s->snapshot(), snapshot) << "seed " << seed;
      EXPECT_EQ(play(*s, after), expected) << "seed " << seed;
    }
  }
}

TEST(Session, SnapshotsHoldNothingOfTheStepBefore) {
  // Two ways to the same moment: the snapshots are equal though the last lines differ.
  Session a, b;
  a.reset(5);
  b.reset(5);
  a.step("N");
  b.step("N");
  a.step("SC");
  b.step("HELP");
  EXPECT_EQ(a.snapshot(), b.snapshot());
}

// What the world data gives is only read in play: a game that kills, unlocks, raises the phoenix
// and uses every developer command leaves it as loaded, for the next game and for a snapshot,
// which does not hold it.
TEST(Session, PlayLeavesTheWorldAsLoaded) {
  Session loaded;
  loaded.reset(1);
  Session session;
  session.reset(9, "WABEK472");
  for (const char* line : {"72", "OBJ", "GOTO 115", "KILL 22", "L", "U", "CREATE 12", "CALC",
                           "GOTO 025", "UNLOCK", "E"}) {
    session.step(line);
  }
  ASSERT_FALSE(session.done());
  EXPECT_EQ(session.state().phoenix_rebirths, 1);
  EXPECT_EQ(session.state().phoenix.hit_points, 160);
  EXPECT_EQ(session.state().room(25).exits[kEast], 26);
  EXPECT_TRUE(static_cast<const World&>(session.state()) ==
              static_cast<const World&>(loaded.state()));
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    Session walker;
    walker.reset(seed, seed % 2 ? "AGENT" : "WABEK472");
    play(walker, walk(seed, 300));
    EXPECT_TRUE(static_cast<const World&>(walker.state()) ==
                static_cast<const World&>(loaded.state()))
        << "seed " << seed;
  }
}

// A clock that stands at one time of day.
class StoppedClock : public Clock {
 public:
  explicit StoppedClock(double seconds) : seconds_(seconds) {}
  double seconds_since_midnight() override { return seconds_; }
  Date today() override { return {}; }

 private:
  double seconds_;
};

TEST(Session, TellsASearchWhatIsCarriedTheStateKeyAndTheSeed) {
  Session::Options keyed;
  keyed.state_keys = true;
  Session session(keyed);
  const Observation& start = session.reset(5);
  EXPECT_TRUE(start.inventory.empty());
  EXPECT_EQ(start.seed, 5u);
  const uint64_t key = start.state_key;
  const std::string snapshot = session.snapshot();
  // Lines that only print leave the state and its key as they were; the move count differs. L
  // draws Merlin's chance of a visit: the generator moves on, the key stays.
  EXPECT_EQ(session.step("SC").state_key, key);
  EXPECT_EQ(session.step("EX 9").state_key, key);
  const RandomSource::State before_look = session.random().generator_state();
  EXPECT_EQ(session.step("L").state_key, key);
  EXPECT_NE(session.random().generator_state(), before_look);
  // Another state, another key; carried items in their order, the axe of the courtyard first.
  const Observation& got = session.step("GET");
  EXPECT_EQ(got.inventory, std::vector<int>{item::kAxe});
  const uint64_t got_key = got.state_key;
  EXPECT_NE(got_key, key);
  EXPECT_EQ(session.restore(snapshot).state_key, key);
  EXPECT_EQ(session.restore(snapshot).seed, 5u);
  Session other(keyed);
  EXPECT_EQ(other.reset(5).state_key, key);
  EXPECT_NE(other.reset(5, "BOB").state_key, key);  // the name is part of the state
  // Keys only when asked (the default): the same keys.
  Session lazy;
  EXPECT_EQ(lazy.reset(5).state_key, 0u);
  EXPECT_EQ(lazy.state_key(), key);
  EXPECT_EQ(lazy.step("GET").state_key, 0u);
  EXPECT_EQ(lazy.state_key(), got_key);
  EXPECT_THROW(Session().state_key(), std::logic_error);
  // A game seeded from the clock tells the seed that replays it.
  StoppedClock clock(3723.25);
  Session::Options options;
  options.clock = &clock;
  Session clocked(options);
  const Observation& by_clock = clocked.reset_seeded_by_clock();
  EXPECT_EQ(by_clock.seed, 3723250000u);
  const std::string text = by_clock.text;
  const std::string after = clocked.step("N").text;
  Session replay;
  EXPECT_EQ(replay.reset(3723250000u).text, text);
  EXPECT_EQ(replay.step("N").text, after);
}

// The key a session keeps up from step to step looks again only at the rooms written since the
// key before: along games of random lines that change the state (thefts, unlocked doors, kills,
// floods, developer mode's objects), every lock opened, and restores, it is always the key
// worked out afresh.
TEST(Session, KeysKeptUpStepByStepAreTheKeysWorkedOutAfresh) {
  Session::Options keyed;
  keyed.state_keys = true;
  std::mt19937 pick(7);
  std::vector<std::string_view> actions;
  int checked = 0;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    Session session(keyed);
    const bool developer = seed % 3 == 0;
    session.reset(seed, developer ? "WABEK472" : "AGENT");
    if (developer) session.step("72");
    std::string back;
    for (int step = 0; step < 150 && !session.done(); ++step) {
      session.valid_actions(actions, step % 2 == 0 ? Changes::kState : Changes::kAnswer);
      if (actions.empty()) break;
      if (step == 40) back = session.snapshot();
      std::string_view line = actions[pick() % actions.size()];
      if (line == "QUIT") line = "L";
      const Observation& o =
          step == 100 && !back.empty() ? session.restore(back) : session.step(line);
      Session fresh;
      fresh.restore(session.snapshot());
      ASSERT_EQ(o.state_key, fresh.state_key())
          << "seed " << seed << " step " << step << " " << line;
      ++checked;
    }
  }
  EXPECT_GT(checked, 2000);
  // Every lock opened, one after another, by the developer's own hand.
  Session session(keyed);
  session.reset(1, "WABEK472");
  for (const std::string_view line :
       {"72",       "OBJ",      "GOTO 025", "UNLOCK",   "GOTO 103", "UNLOCK",   "GOTO 039",
        "UNLOCK",   "GOTO 088", "UNLOCK",   "GOTO 090", "UNLOCK",   "GOTO 011", "UNLOCK",
        "GOTO 034", "UNLOCK",   "GOTO 030", "UNLOCK",   "GOTO 017", "UNLOCK"}) {
    const uint64_t before = session.observation().state_key;
    const Observation& o = session.step(line);
    Session fresh;
    fresh.restore(session.snapshot());
    ASSERT_EQ(o.state_key, fresh.state_key()) << line;
    if (line == "UNLOCK") {
      EXPECT_NE(o.state_key, before) << o.text;
    }
  }
}

// The snapshot of the session's game with `change` made to it first, its checksum right: a
// state that only a made-up snapshot can hold.
template <class Change>
std::string made_up(const Session& session, Change change) {
  GameState state = session.state();
  RandomSource random = session.random();
  SessionRecord record;
  record.moves = session.observation().moves;
  change(state, random, record);
  std::string bytes;
  write_snapshot(state, random, record, bytes);
  return bytes;
}

// `bytes` with byte `at` set to `value` and the checksum made right again.
std::string with_byte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  const uint32_t crc = crc32c(std::string_view(bytes).substr(0, bytes.size() - 4));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
  return bytes;
}

// The refusal of `bytes`, which leaves the session as it was; empty when it is restored.
std::string refusal(Session& session, const std::string& bytes) {
  const std::string before = session.snapshot();
  try {
    session.restore(bytes);
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(session.snapshot(), before);
    return error.what();
  }
  return "";
}

TEST(Checksum, IsCrc32c) {
  EXPECT_EQ(crc32c("123456789"), 0xe3069283u);
  std::mt19937 random(4);
  for (size_t size = 0; size < 3000; size += 1 + size / 8) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    EXPECT_EQ(crc32c(bytes), crc32c_by_table(bytes)) << size;
  }
}

TEST(Session, RefusesForeignDamagedAndOtherVersionsEachSaySo) {
  Session session;
  session.reset(2);
  session.step("N");
  const std::string good = session.snapshot();
  const std::pair<std::string, std::string> cases[] = {
      {"", "not a snapshot of this game: it does not begin as a snapshot does"},
      {"MRWS", "does not begin"},
      {"XRWS" + good.substr(4), "does not begin"},
      {good.substr(0, good.size() - 1), "the snapshot is damaged: it is cut short"},
      {good.substr(0, 40), "damaged: it is cut short"},
      {good + "x", "damaged: it has bytes after its end"},
      {with_byte(good, 0, 'X'), "does not begin"},
      {good.substr(0, good.size() - 4) + std::string(4, '\0'),
       "damaged: its checksum does not match its bytes"},
      {std::string("MRWS\x03\x04") + "1.12" + good.substr(10),
       "the snapshot was taken by marrowen 1.12 (format 3); this is marrowen " MARROWEN_VERSION
       " (format 4)"},
      {std::string("MRWS\x04\x06"
                   "1.1\0"
                   "2\x7f",
                   12) +
           good.substr(10),
       "the snapshot was taken by marrowen 1.1\\x002\\x7f (format 4)"},
  };
  for (const auto& [bytes, words] : cases) {
    if (words.empty()) continue;
    EXPECT_NE(refusal(session, bytes).find(words), std::string::npos)
        << refusal(session, bytes) << " / " << words;
  }
  // Every bit of it flipped, one at a time: each one refused, none of them silently.
  for (size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = good;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
      ASSERT_NE(refusal(session, flipped), "") << "byte " << at << " bit " << bit;
    }
  }
  Session never_reset;
  EXPECT_THROW(never_reset.restore("MRWS"), std::invalid_argument);
  EXPECT_FALSE(never_reset.started());
}

// Only states that play itself can reach are restored, each number inside the range the rules
// give it, every flag 0 or 1, and a generator state that the generator can have.
TEST(Session, RefusesStatesNoGameReaches) {
  Session session;
  session.reset(2);
  session.step("N");
  using Change = void (*)(GameState&, RandomSource&, SessionRecord&);
  const std::pair<Change, std::string> cases[] = {
      {[](GameState& s, RandomSource&, SessionRecord&) { s.hit_points = 1e30f; },
       "the hit points 1.00000002e+30, outside -2147483648 to 2147483648"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.hit_points = NAN; },
       "the hit points nan"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.level = 3.4e38f; }, "the level"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.level = 2.5f; },
       "the level 2.5, not a whole number from 1 to 47"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.level = 48; }, "the level 48"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.hit_roll = -1; }, "the hit roll -1"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.points = 1e11f; }, "the points"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.carried[5] = 2; }, "a carried flag 2"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.current_room = 116; }, "the room 116"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.rooms[3].monster = 52; },
       "a room's monster 52"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.rooms[3].feature = 45; },
       "a room's feature 45"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.rooms[25].exits[kEast] = 27; },
       "a locked exit 27, neither 25 nor 26"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.phoenix_rebirths = 5; },
       "the phoenix's rebirths 5"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.player_name = "A\x01 "; }, "the name"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.player_name = "Ann"; }, "the name"},
      {[](GameState&, RandomSource& r, SessionRecord&) {
         r.set_generator_state({0, 0, 0, 0});
       },
       "the random generator all zero"},
      {[](GameState&, RandomSource&, SessionRecord& r) { r.moves = -1; }, "the move count -1"},
      {[](GameState&, RandomSource&, SessionRecord& r) { r.won = true; }, "how the game ended"},
      {[](GameState&, RandomSource&, SessionRecord& r) { r.done = true; }, "how the game ended"},
      {[](GameState&, RandomSource&, SessionRecord& r) { r.exit_status = 1; },
       "how the game ended"},
      {[](GameState& s, RandomSource&, SessionRecord&) { s.described_room = 0; },
       "how the game ended"},
  };
  for (const auto& [change, words] : cases) {
    const std::string why = refusal(session, made_up(session, change));
    EXPECT_NE(why.find("the snapshot holds a state no game reaches: " + words), std::string::npos)
        << why;
  }
  // A flag byte of 7, where the writer only ever puts 0 or 1.
  const std::string plain = made_up(session, [](GameState&, RandomSource&, SessionRecord&) {});
  const std::string knight =
      made_up(session, [](GameState& s, RandomSource&, SessionRecord&) { s.knight = true; });
  size_t at = 0;
  while (plain[at] == knight[at]) ++at;
  EXPECT_NE(refusal(session, with_byte(plain, at, 7)).find("the knighthood 7"), std::string::npos);
  EXPECT_EQ(refusal(session, knight), "");
  EXPECT_EQ(session.snapshot(), knight);
  // An ended game's snapshot is one too, and so is one of a quit not yet noticed.
  Session ended;
  ended.reset(4);
  ended.step("QUIT");
  const std::string quitting = ended.snapshot();
  ended.step("L");
  ASSERT_TRUE(ended.done());
  for (const std::string& bytes : {quitting, ended.snapshot()}) {
    EXPECT_EQ(refusal(session, bytes), "");
    EXPECT_EQ(session.snapshot(), bytes);
  }
}

// The edges of what play can reach are restored as they are, and from there every candidate
// action ends: a fight that neither side can win by blows ends as a flight.
TEST(Session, EveryActionEndsFromTheEdgesOfPlay) {
  Session session;
  session.reset(2, "WABEK472");
  session.step("72");
  session.step("OBJ");
  session.step("N");  // the elf's hallway
  const auto edge = [](GameState& s, RandomSource&, SessionRecord&) {
    s.hit_points = 2147483648.0f;
    s.hit_roll = 2147483648.0f;
    s.level = kLevelCount;
    s.points = 17179869184.0f;
    s.hits_for = s.hits_against = 16777216.0f;
    s.phoenix_rebirths = 4;
  };
  const std::string bytes = made_up(session, edge);
  ASSERT_EQ(refusal(session, bytes), "");
  EXPECT_EQ(session.snapshot(), bytes);
  EXPECT_EQ(session.state().phoenix.hit_points, 445);
  EXPECT_FLOAT_EQ(session.state().phoenix.weapon, 31.4f);
  const Observation& fight = session.step("KILL 9");
  EXPECT_NE(fight.text.find("You wimp out! Lose 1HP"), std::string::npos);
  for (const std::string_view action : candidate_actions()) {
    session.restore(bytes);
    EXPECT_LT(session.step(action).text.size(), size_t{1} << 20) << action;
  }
}

}  // namespace
}  // namespace marrowen::testing
