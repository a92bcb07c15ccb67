// The end of an adventure: QUIT and the reminder to type L, the summary, the entry name with its
// tags, and whole games that end in-process with their exit status.
#include "endgame/end_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/startup.h"
#include "support/platform_score_files.h"
#include "support/run_program.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::TestGame;

constexpr std::string_view kEndNotice =
    "That is the end of your adventure. Type L and then press RETURN";

bool contains(const std::vector<std::string>& lines, std::string_view text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// A game standing in room 1 after its description, keeping its scores in a directory of its own.
struct EndGame : ::testing::Test {
  EndGame() {
    game.state.described_room = game.state.current_room;
    game.high_scores.path = directory + "/MARROWEN.TXT";
  }
  ~EndGame() override { testing::remove_directory(directory); }

  // Runs the end sequence with no input left, so every "Press RETURN" meets the end of input.
  int end() { return run_game_end(game.state, game.console, game.high_scores); }
  std::string score_file() const { return testing::read_file(game.high_scores.path); }

  std::string directory = testing::make_temporary_directory();
  TestGame game;
};

TEST_F(EndGame, QuitOnlyAsTheWholeLineAndTheNoticeWhileTheEndHolds) {
  struct Case {
    const char* line;
    GameOver game_over_before;
    GameOver game_over_after;
  };
  const Case cases[] = {
      {.line = "QUIT", .game_over_before = GameOver::kPlaying, .game_over_after = GameOver::kQuit},
      {.line = "quit",
       .game_over_before = GameOver::kPlaying,
       .game_over_after = GameOver::kPlaying},
      {.line = "QUIT NOW",
       .game_over_before = GameOver::kPlaying,
       .game_over_after = GameOver::kPlaying},
      {.line = "QUIT ",
       .game_over_before = GameOver::kPlaying,
       .game_over_after = GameOver::kPlaying},
      {.line = "QUIT",
       .game_over_before = GameOver::kDied,
       .game_over_after = GameOver::kDied},  // a death is not turned into a quit
  };
  for (const Case& c : cases) {
    game.state.game_over = c.game_over_before;
    game.state.hit_points = c.game_over_before == GameOver::kDied ? 0 : 100;
    const auto lines = game.obey(c.line);
    EXPECT_EQ(game.state.game_over, c.game_over_after) << c.line;
    EXPECT_EQ(contains(lines, kEndNotice), c.game_over_after != GameOver::kPlaying) << c.line;
  }
}

TEST_F(EndGame, TheCupAloneEndsTheAdventureButAMoveGetsNoNotice) {
  game.state.carried[item::kCup] = 1;
  EXPECT_TRUE(contains(game.obey("SC"), kEndNotice));
  game.state.carried[item::kCup] = 0;
  game.state.game_over = GameOver::kQuit;
  const auto lines = game.obey("N");  // the player walks on: the end sequence starts at once
  EXPECT_NE(game.state.current_room, game.state.described_room);
  EXPECT_FALSE(contains(lines, kEndNotice));
}

TEST(EntryName, TagsInTheirOrder) {
  struct Case {
    const char* name;  // as typed; start-up appends one blank
    GameOver game_over = GameOver::kPlaying;
    float foe = 0;
    bool knight = false;
    bool immortal = false;
    bool cup = false;
    float hit_points = 100;
    Date date{7, 4, 1998};
    const char* entry;
  };
  const Case cases[] = {
      {.name = "ARTHUR",
       .game_over = GameOver::kDied,
       .foe = 17,
       .knight = true,
       .hit_points = 0,
       .entry = "ARTHUR     (killed by the evil cl) <Kn> [07-04-98]"},
      {.name = "Al",
       .game_over = GameOver::kQuit,
       .date = {12, 31, 2000},
       .entry = "Al         (quit) [12-31-00]"},
      {.name = "Guinevere",
       .game_over = GameOver::kQuit,
       .date = {1, 2, 2026},
       .entry = "Guinevere  (quit) [01-02-26]"},
      {.name = "Lancelot du Lac",
       .game_over = GameOver::kDied,
       .hit_points = -3,
       .date = {3, 9, 2009},
       .entry = "Lancelot du Lac  (killed by ) [03-09-09]"},
      {.name = "Kay",
       .game_over = GameOver::kDied,
       .foe = 1,
       .knight = true,
       .immortal = true,
       .cup = true,
       .hit_points = -3,
       .date = {10, 10, 2010},
       .entry = "Kay        (killed by an elf) <Kn> <Imm> (cup -3 H ) [10-10-10]"},
      {.name = "Bors",
       .cup = true,
       .hit_points = 2.5f,
       .entry = "Bors       (cup  2 H ) [07-04-98]"},
      {.name = "Bors",
       .cup = true,
       .hit_points = 3.5f,
       .entry = "Bors       (cup  4 H ) [07-04-98]"},
      // Padded by columns, not bytes: the accented name lines up with the plain one.
      {.name = "Renee", .game_over = GameOver::kQuit, .entry = "Renee      (quit) [07-04-98]"},
      {.name = "Ren\u00e9e",
       .game_over = GameOver::kQuit,
       .entry = "Ren\u00e9e      (quit) [07-04-98]"},
  };
  for (const Case& c : cases) {
    TestGame ending(c.name);
    ending.state.game_over = c.game_over;
    ending.state.foe = c.foe;
    ending.state.knight = c.knight;
    ending.state.immortal = c.immortal;
    ending.state.carried[item::kCup] = c.cup ? 1 : 0;
    ending.state.hit_points = c.hit_points;
    EXPECT_EQ(entry_name(ending.state, c.date), c.entry);
  }
}

TEST_F(EndGame, SummaryOfADeathWithTheCup) {
  game.state.game_over = GameOver::kDied;
  game.state.foe = 1;
  game.state.hit_points = -2;
  game.state.level = 3;
  game.state.points = 250;
  game.state.carried[item::kCup] = 1;
  EXPECT_EQ(end(), 0);
  const auto rows = game.terminal.rows();
  const auto lines = game.terminal.lines();
  const auto at = std::find(lines.begin(), lines.end(),
                            "1000 bonus points for getting the cup! [This does not affect LEVEL]");
  ASSERT_NE(at, lines.end());
  const size_t i = static_cast<size_t>(at - lines.begin());
  EXPECT_EQ(lines[i - 1], "");
  EXPECT_EQ(rows[i].colours[0], 10);
  EXPECT_EQ(lines[i + 1], "You reached Level  3  ( 1250  points)");
  EXPECT_EQ(lines[i + 2], "You died.");
  EXPECT_EQ(lines[i + 3], "Quest Completed!");
  for (size_t k = i + 1; k <= i + 3; ++k) EXPECT_EQ(rows[k].colours[0], 15) << lines[k];
  EXPECT_EQ(lines[i + 4], "");
  EXPECT_EQ(lines[i + 5], "Press RETURN for completion code and high scores");
  EXPECT_EQ(rows[i + 5].colours[0], 14);
  EXPECT_EQ(game.state.level, 3);  // the bonus does not raise the level
  // Then the completion screen, the table and the closing screen, each on a page of its own.
  EXPECT_TRUE(contains(lines, " Congratulations on completing Marrowen !"));
  EXPECT_NE(score_file().find("Ann        (killed by an elf) (cup -2 H ) [07-04-98]\r\n 1250 \r\n"
                              " 3 \r\n"),
            std::string::npos);
  EXPECT_EQ(lines.back(), "Press [RETURN] to finish");
}

TEST_F(EndGame, AQuitShowsNoCompletionScreen) {
  game.state.game_over = GameOver::kQuit;
  game.state.points = 40;
  EXPECT_EQ(end(), 0);
  const auto lines = game.terminal.lines();
  EXPECT_TRUE(contains(lines, "You quit."));
  EXPECT_FALSE(contains(lines, "Quest Completed!"));
  EXPECT_FALSE(contains(lines, " Congratulations on completing Marrowen !"));
  EXPECT_TRUE(score_file().starts_with("Ann        (quit) [07-04-98]\r\n 40 \r\n 1 \r\n"));
}

// Whole games through start_game: the first line answers "Press RETURN", then the name and the
// screen mode, then the commands; the input then ends at the end screens.
struct WholeGame : EndGame {
  int play(std::initializer_list<const char*> lines, const std::string& scores) {
    for (const char* line : lines) terminal.add_input(line);
    GameOptions options;
    options.seed = 3;
    options.scores_path = scores;
    options.score_files = &score_files;
    return start_game(state, console, options);
  }
  testing::PlatformScoreFiles score_files;
  GameState state;
  testing::RecordingTerminal terminal;
  testing::FakeClock clock;
  RandomSource random;
  Console console{terminal, clock, random};
};

TEST_F(WholeGame, TheEndOfTheInputCountsAsReturnOnEveryEndScreen) {
  const std::string scores = directory + "/MARROWEN.TXT";
  EXPECT_EQ(play({"", "Ann", "Y", "QUIT", "L"}, scores), 0);
  const auto lines = terminal.lines();
  EXPECT_TRUE(contains(lines, "You quit."));
  EXPECT_TRUE(contains(lines, "Name                                        Level      Points"));
  EXPECT_EQ(lines.back(), "Press [RETURN] to finish");
  EXPECT_EQ(testing::read_file(scores).size(), 760u);  // 20 default entries, written
}

TEST_F(WholeGame, AScoreFileThatCannotBeWrittenEndsWithStatusOne) {
  const std::string scores = directory + "/MARROWEN.TXT";
  std::filesystem::create_directory(scores);  // a directory of that name
  EXPECT_EQ(play({"", "Ann", "Y", "QUIT", "L", "", ""}, scores), 1);
  const auto lines = terminal.lines();
  std::string screen;  // the reason names the whole path and may run over two rows
  for (const std::string& line : lines) screen += line + "\n";
  const size_t failure = screen.find("\nThe high scores could not be saved: ");
  ASSERT_NE(failure, std::string::npos);
  const size_t reason = screen.find("Is a directory\n", failure);
  ASSERT_NE(reason, std::string::npos) << screen.substr(failure);
  EXPECT_EQ(screen.find("\nPress RETURN\n", failure), reason + 14);
  EXPECT_EQ(lines.back(), "Press [RETURN] to finish");  // the closing screen still follows
  EXPECT_TRUE(std::filesystem::is_directory(scores));
}

}  // namespace
}  // namespace marrowen
