// The agent session plays the player's game: for a seed, a name, a scrolling answer and lines,
// the reset's observation and then each step's line, a line feed and its observation are the
// program's standard output through a pipe, byte for byte, given the same answers (and empty
// lines for the end screens). Checked on the golden games' inputs and on random walks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "agent/session.h"
#include "agent/valid_actions.h"
#include "console/standard_clock.h"
#include "support/run_program.h"

namespace marrowen::testing {
namespace {

struct Game {
  bool ends = false;  // the lines end the game
  uint64_t seed = 1;
  std::string name = "AGENT";
  std::string scrolling = "Y";
  std::vector<std::string> lines;
};

// What the session shows, in the program's order, and the lines it obeyed (a game that ends
// stops taking lines).
std::string played_by_session(Game& game) {
  StandardClock clock;
  Session::Options options;
  options.clock = &clock;
  Session session(options);
  std::string shown = session.reset(game.seed, game.name, game.scrolling).text;
  size_t used = 0;
  while (used < game.lines.size() && !session.done()) {
    const std::string& line = game.lines[used++];
    shown += line + "\n" + session.step(line).text;
  }
  game.lines.resize(used);
  game.ends = session.done();
  // The program ends a prompt's row at the end of its input.
  if (!session.done()) shown += "\n";
  return shown;
}

std::string played_by_program(const Game& game) {
  std::string input = "\n" + game.name + "\n" + game.scrolling + "\n";
  for (const std::string& line : game.lines) input += line + "\n";
  if (game.ends) input += std::string(8, '\n');  // the end screens' RETURN
  ProgramRun run = run_program(
      {"--seed", std::to_string(game.seed), "--no-pause", "--scores", "NEWFILE"}, input);
  remove_directory(run.directory);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// Returns whether the game ended.
bool expect_same_game(Game game, const std::string& what) {
  const std::string session = played_by_session(game);
  const std::string program = played_by_program(game);
  if (session == program) return game.ends;
  size_t at = 0;
  while (at < session.size() && at < program.size() && session[at] == program[at]) ++at;
  const size_t from = at > 200 ? at - 200 : 0;
  ADD_FAILURE() << what << ": the outputs part at byte " << at << " of " << program.size()
                << "\nprogram:\n"
                << program.substr(from, 400) << "\nsession:\n"
                << session.substr(from, 400);
  return game.ends;
}

TEST(AgentInvariant, TheGoldenGames) {
  // The colour game's input is the plain one's; its options differ only in the colour.
  for (const char* name : {"quit", "fight_death", "developer_tour", "thefts_spells", "won"}) {
    std::ifstream in(std::string(MARROWEN_SOURCE_DIR) + "/tests/golden/" + name + ".in");
    ASSERT_TRUE(in) << name;
    std::string options, line;
    std::getline(in, options);
    Game game;
    std::istringstream words(options);
    std::string word;
    while (words >> word) {
      if (word == "--seed") words >> game.seed;
    }
    std::getline(in, line);  // the title screen's RETURN
    std::getline(in, game.name);
    std::getline(in, game.scrolling);
    while (std::getline(in, line)) game.lines.push_back(line);
    EXPECT_TRUE(expect_same_game(game, name)) << name << " ends the game";
  }
}

TEST(AgentInvariant, RandomWalks) {
  // Lines beyond the candidates: the empty line, lower case, other verbs, a quoted field, words
  // the chain refuses by name. (A line longer than the prompt's row wraps on the screen, so the
  // program's output breaks it where the joined steps do not.)
  const std::vector<std::string> extra = {
      "",       "l",       "LOOK", "KILL MERLIN",        "TAKE", "RECITE", "DROP 0",
      "EX 41",  "\"N\",S", "N,S",  std::string(40, 'W'), "EXAM", "USE",    "caps",
      "GET ALL"};
  const std::vector<std::string> names = {"AGENT", "Ann", "Zo\xc3\xab", "WABEK472"};
  int ended = 0;
  for (uint64_t seed = 1; seed <= 48; ++seed) {
    std::mt19937_64 chooser(seed);
    Game game;
    game.seed = seed * 7919;
    game.name = names[seed % names.size()];
    game.scrolling = seed % 3 == 0 ? "N" : "Y";
    // A walk is played ahead in a session of its own, choosing among the valid actions most of
    // the time, so that it goes somewhere.
    Session walker;
    walker.reset(game.seed, game.name, game.scrolling);
    std::vector<std::string_view> valid;
    const size_t length = 30 + seed * 8;
    for (size_t i = 0; i < length && !walker.done(); ++i) {
      walker.valid_actions(valid);
      std::string line;
      const unsigned roll = static_cast<unsigned>(chooser() % 10);
      if (roll < 7 && !valid.empty()) {
        line = std::string(valid[chooser() % valid.size()]);
      } else if (roll < 9) {
        line = std::string(candidate_actions()[chooser() % candidate_actions().size()]);
      } else {
        line = extra[chooser() % extra.size()];
      }
      // Half of the walks never quit, the other half end with a quit if nothing ends them first.
      if (seed % 2 == 1 && line == "QUIT") continue;
      game.lines.push_back(line);
      walker.step(line);
    }
    if (seed % 2 == 0) {
      game.lines.push_back("QUIT");
      game.lines.push_back("L");
    }
    ended += expect_same_game(game, "walk " + std::to_string(seed)) ? 1 : 0;
  }
  // Both kinds of walk are among them: games that ended and games left at a prompt.
  EXPECT_GT(ended, 10);
  EXPECT_LT(ended, 40);
}

TEST(AgentProgram, KeepsHighScoresOnlyInTheFileNamed) {
  const std::string game =
      "{\"op\": \"reset\", \"seed\": 3, \"name\": \"Ann\"}\n"
      "{\"op\": \"step\", \"action\": \"GET\"}\n{\"op\": \"step\", \"action\": \"N\"}\n"
      "{\"op\": \"step\", \"action\": \"KILL 9\"}\n"  // 5 points: enough to enter the table
      "{\"op\": \"step\", \"action\": \"QUIT\"}\n{\"op\": \"step\", \"action\": \"L\"}\n";
  const ProgramRun without = run_program({"--agent"}, game);
  EXPECT_EQ(without.status, 0);
  EXPECT_FALSE(std::filesystem::exists(without.directory + "/MARROWEN.TXT"));
  remove_directory(without.directory);
  const ProgramRun with = run_program({"--agent", "--scores", "KEPT.TXT"}, game);
  EXPECT_EQ(with.status, 0);
  EXPECT_NE(read_file(with.directory + "/KEPT.TXT").find("Ann        (quit)"), std::string::npos);
  remove_directory(with.directory);
  // The answers are the same either way: the table shown is the one of a new file.
  EXPECT_EQ(with.out, without.out);
}

}  // namespace
}  // namespace marrowen::testing
