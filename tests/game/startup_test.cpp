// Start-up run in-process with scripted input: both title screens, the name and screen-mode
// questions, the hidden names, and the first description of room 1.
#include "game/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/test_game.h"
#include "world/loader.h"
#include "world/world_data.h"

namespace marrowen {
namespace {

using testing::FakeClock;
using testing::RecordingTerminal;
using testing::ScreenRow;

struct StartUp : ::testing::Test {
  int play(std::initializer_list<const char*> lines) {
    for (const char* line : lines) terminal.add_input(line);
    GameOptions options;
    options.seed = 7;
    return start_game(state, console, options);
  }
  std::vector<std::string> lines() const { return terminal.lines(); }
  size_t index_of(std::string_view text) const {
    const auto all = lines();
    return static_cast<size_t>(std::find(all.begin(), all.end(), text) - all.begin());
  }

  GameState state;
  RecordingTerminal terminal;
  FakeClock clock;
  RandomSource random;
  Console console{terminal, clock, random};
};

TEST_F(StartUp, TitleScreensQuestionsAndTheFirstRoom) {
  EXPECT_EQ(play({"", "", "  ", ",x", "Ann, Smith", "Y"}), 0);  // the input then ends
  const auto rows = terminal.rows();
  const auto all = lines();
  const std::string header = "MARROWEN v 1.12             by Marrow Works";
  ASSERT_GE(all.size(), 40u);
  EXPECT_EQ(all[0], header);
  EXPECT_EQ(all[1], "");
  EXPECT_EQ(all[2], "");
  // Eight banner rows in yellow, the fourth going on in light green.
  for (size_t r = 3; r < 11; ++r) EXPECT_EQ(rows[r].colours[1], 14) << r;
  EXPECT_EQ(all[6], " M M M AAAAA RRRR  RRRR  O   O W   W         E N");
  EXPECT_EQ(rows[6].colour_of("E N"), 10);
  EXPECT_EQ(all[11], "");
  EXPECT_EQ(all[12], "Find the cup of justice to win this adventure!!");
  EXPECT_EQ(rows[12].colours[0], 7);
  EXPECT_EQ(all[15], "Commands include:");
  EXPECT_EQ(rows[15].colours[0], 12);
  EXPECT_EQ(all[19], "");
  EXPECT_EQ(all[20], "Typing HELP while playing gives more detailed help.");
  EXPECT_EQ(all[21], "");
  EXPECT_EQ(all[22], "Press RETURN");
  // The second screen: header, banner, then the name asked until it is not empty.
  EXPECT_EQ(all[23], header);
  EXPECT_EQ(all[35], "Enter your name:");
  EXPECT_EQ(all[36], "Enter your name:  ");
  EXPECT_EQ(all[37], "Enter your name:,x");
  EXPECT_EQ(all[38], "Enter your name:Ann, Smith");
  EXPECT_EQ(all[39], "");
  EXPECT_EQ(all[40], "Scrolling screen Y/N:? Y");
  EXPECT_EQ(state.player_name, "Ann ");
  EXPECT_EQ(state.scroll_answer, "Y");
  EXPECT_EQ(terminal.clears(), 3);

  // Room 1 in the scrolling mode: an empty line, then the room sentence.
  const size_t at = index_of("You are in the courtyard of a castle");
  ASSERT_LT(at, all.size());
  EXPECT_EQ(all[at - 1], "");
  EXPECT_EQ(all.back(), " 100 H   0 P>");
  EXPECT_EQ(state.hit_points, 100);
  EXPECT_FALSE(state.immortal);
}

TEST_F(StartUp, EndOfInputAtAnyQuestionEndsAtOnce) {
  EXPECT_EQ(play({}), 0);
  EXPECT_EQ(lines().back(), "Press RETURN");
  GameState again;
  RecordingTerminal quiet;
  Console other(quiet, clock, random);
  quiet.add_input("");
  EXPECT_EQ(start_game(again, other, GameOptions{}), 0);
  EXPECT_EQ(quiet.lines().back(), "Enter your name:");
}

TEST_F(StartUp, TheTraceNamePrintsSevenLinesForEachRoom) {
  play({"", "PLOV", "N"});
  const auto all = lines();
  EXPECT_EQ(std::count(all.begin(), all.end(), " 1 DONE"), 7);
  EXPECT_EQ(std::count(all.begin(), all.end(), " 115 DONE"), 7);
  size_t trace_lines = 0;
  for (const std::string& line : all) trace_lines += line.ends_with(" DONE");
  EXPECT_EQ(trace_lines, 805u);
  EXPECT_EQ(state.player_name, "PLOV ");
}

// The world is read from its data once and each new game copies it: every game, also one after
// a game that changed its own rooms and items, holds what reading the data gives.
TEST(NewGames, HoldTheWorldAsItsDataGivesIt) {
  GameState read;
  WorldDataReader reader(world_data_text());
  read.credit = load_credit(reader);
  load_world(reader, read);
  GameState played;
  load_new_game(played);
  played.here().object = item::kCup;
  played.items[1].name = "CHANGED";
  played.monsters[1].hit_points = 1;
  for (int game = 0; game < 2; ++game) {
    GameState fresh;
    load_new_game(fresh, "Bo");
    EXPECT_EQ(fresh.credit, read.credit);
    for (size_t i = 1; i < read.items.size(); ++i) EXPECT_EQ(fresh.items[i], read.items[i]) << i;
    for (size_t i = 1; i < read.monsters.size(); ++i)
      EXPECT_EQ(fresh.monsters[i], read.monsters[i]);
    EXPECT_EQ(fresh.room_texts, read.room_texts);
    EXPECT_EQ(fresh.notices, read.notices);
    EXPECT_EQ(fresh.level_thresholds, read.level_thresholds);
    for (size_t i = 1; i < RoomTable::size(); ++i) {
      EXPECT_EQ(std::memcmp(&fresh.rooms.all()[i], &read.rooms.all()[i], sizeof(Room)), 0) << i;
    }
    EXPECT_EQ(fresh.phoenix.hit_points, read.phoenix.hit_points);
    EXPECT_EQ(fresh.phoenix.points, read.phoenix.points);
  }
}

TEST_F(StartUp, TheDeveloperNameCodeStartsImmortal) {
  play({"", "WABEK472", "N"});
  EXPECT_EQ(state.hit_points, 1000);
  EXPECT_TRUE(state.immortal);
  EXPECT_EQ(lines().back(), " 1000 H   0 P>");
  EXPECT_NE(std::find(lines().begin(), lines().end(), "You are in the courtyard of a castle [ 1 ]"),
            lines().end());
}

TEST_F(StartUp, ANameThatOnlyLooksLikeTheCodeIsOrdinary) {
  play({"", "wabek472", "y"});
  EXPECT_EQ(state.hit_points, 100);
  EXPECT_FALSE(state.immortal);
  EXPECT_EQ(state.scroll_answer, "y");  // the clearing mode: the room starts a cleared screen
  EXPECT_EQ(terminal.page_rows().front().text, "You are in the courtyard of a castle");
}

}  // namespace
}  // namespace marrowen
