// The agent session: its observations and figures, its refusals, and snapshots that carry the
// whole future of a game (and nothing of the step before).
#include "agent/session.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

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
  Session session;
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
  EXPECT_NE(got.state_key, key);
  EXPECT_EQ(session.restore(snapshot).state_key, key);
  EXPECT_EQ(session.restore(snapshot).seed, 5u);
  Session other;
  EXPECT_EQ(other.reset(5).state_key, key);
  EXPECT_NE(other.reset(5, "BOB").state_key, key);  // the name is part of the state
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

TEST(Session, RefusesBytesThatAreNoSnapshotAndStaysAsItWas) {
  Session session;
  session.reset(2);
  session.step("N");
  const std::string good = session.snapshot();
  std::string other_version = good;
  other_version[6] = '0';
  std::string off_the_map = good;
  off_the_map.replace(10, 4, std::string("\x00\x00\x80\x47", 4));  // room 65536
  std::string half_carried = good;
  half_carried.replace(10 + 9 + 4 * 5, 4, std::string("\x00\x00\x00\x40", 4));  // item 5: 2
  std::string no_number = good;
  no_number.replace(10 + 217, 4, std::string("\x00\x00\xc0\x7f", 4));  // NaN hit points
  const std::pair<std::string, std::string> cases[] = {
      {"", "does not begin"},
      {"MRWS", "does not begin"},
      {"XRWS" + good.substr(4), "does not begin"},
      {good.substr(0, good.size() - 1), "cut short"},
      {good.substr(0, 40), "cut short"},
      {good + "x", "bytes after its end"},
      {other_version, "taken by marrowen 0.12"},
      {off_the_map, "not on the map"},
      {half_carried, "neither carried nor left"},
      {no_number, "a number that is none"},
  };
  for (const auto& [bytes, words] : cases) {
    try {
      session.restore(bytes);
      ADD_FAILURE() << "restored " << words;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(words), std::string::npos) << error.what();
    }
    EXPECT_EQ(session.snapshot(), good);
  }
  Session never_reset;
  EXPECT_THROW(never_reset.restore("MRWS"), std::invalid_argument);
  EXPECT_FALSE(never_reset.started());
}

}  // namespace
}  // namespace marrowen::testing
