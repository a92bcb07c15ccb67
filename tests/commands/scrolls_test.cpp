// The six scrolls through the command chain.
#include <gtest/gtest.h>

#include "commands/command_game.h"
#include "console/text_width.h"

namespace marrowen::testing {
namespace {

// Sends recital lines through the command dispatch of a small in-memory game and checks both the
// printed lines and the state left behind: the scroll's count, the room's monster and object, hit
// points and hit roll. A game is first placed in a room with its carried items, then given its
// random draw where one matters, and only then receives a command. The table tests build a fresh
// game for every case, so a summoned monster or gained points cannot reach the next one. The other
// two keep one game across several commands, because there the later command depends on what the
// earlier one left.
TEST(Scrolls, EachScrollHasItsEffectAndIsUsedUp) {
  // The defaults describe an unchanged gully and player, so a case names only what its scroll
  // alters, and a side effect it does not name fails the checks below.
  struct Case {
    const char* line;
    int scroll;
    // The scripted random draw. 0 and 0.99 test both ends of a random gain: blue takes 100 hit
    // points to 135 or 144, green gives a hit roll of 65 or 69.
    double draw_value = 0;
    const char* message;
    float monster = 0;  // of the room afterwards
    float object = item::kCake;
    float hit_points = 100;
    float hit_roll = 0;
  };
  // Recited in the gully, which holds the CAKE and no monster.
  const Case cases[] = {
      {.line = "RECITE RED",
       .scroll = item::kRedScroll,
       .message = "You recite the scroll ... oh-oh, you've summoned a lion!",
       .monster = monster::kLion},
      {.line = "RECITE BLUE",
       .scroll = item::kBlueScroll,
       .message = "You recite the scroll ... hooray it's a healing scroll!",
       .hit_points = 135},
      {.line = "RECITE BLUE",
       .scroll = item::kBlueScroll,
       .draw_value = 0.99,
       .message = "You recite the scroll ... hooray it's a healing scroll!",
       .hit_points = 144},
      {.line = "RECITE GREEN",
       .scroll = item::kGreenScroll,
       .message =
           "You recite the scroll ... hooray it improves your chance of hitting monsters during a "
           "fight!",
       .hit_roll = 65},
      {.line = "RECITE GREEN",
       .scroll = item::kGreenScroll,
       .draw_value = 0.99,
       .message =
           "You recite the scroll ... hooray it improves your chance of hitting monsters during a "
           "fight!",
       .hit_roll = 69},
      {.line = "RECITE WHITE",
       .scroll = item::kWhiteScroll,
       .message = "You recite the scroll ... and summon the untouchable!!!",
       .monster = monster::kUntouchable},
      {.line = "RECITE PINK",
       .scroll = item::kPinkScroll,
       .message = "You recite the scroll ... and summon a dragon and gain hitroll !!",
       .monster = monster::kDragon,
       .hit_roll = 25},
      {.line = "RECITE PURPLE",
       .scroll = item::kPurpleScroll,
       .message = "You recite the scroll ... and a key appears!!!",
       .object = item::kBlackKey},
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(room::kGully).holding({c.scroll});
    game.random.script({c.draw_value});
    // at(0) throws when nothing was printed, so a silent recital fails the test instead of reading
    // past the end.
    const std::string message = game.dispatch(c.line).at(0);
    // The green message is longer than a row.
    EXPECT_EQ(message, std::string(c.message).substr(0, kScreenWidth)) << c.line;
    EXPECT_EQ(game.state.carried[static_cast<size_t>(c.scroll)], 0) << c.line;
    EXPECT_EQ(game.room(room::kGully).monster, c.monster) << c.line;
    // Summoning must leave the CAKE where it is; only the purple case expects another object in
    // its place.
    EXPECT_EQ(game.room(room::kGully).object, c.object) << c.line;
    EXPECT_EQ(game.state.hit_points, c.hit_points) << c.line;
    EXPECT_EQ(game.state.hit_roll, c.hit_roll) << c.line;
  }
}

TEST(Scrolls, ASummonedMonsterCanBeConsideredAndFought) {
  CommandGame game;
  game.in(room::kGully).holding({item::kRedScroll, item::kAxe});
  game.dispatch("RECITE RED");
  // Just the first 16 characters are compared, up to the two blanks after 75; what follows on that
  // row is left open.
  EXPECT_EQ(game.dispatch("CON").at(0).substr(0, 16), "a lion has  75  ");
  EXPECT_EQ(game.dispatch("KILL 9").at(0), "You attack a lion with AXE");
}

TEST(Scrolls, NothingHappensWithoutTheExactLineOrTheScroll) {
  struct Case {
    const char* line;
    Lines printed;
  };
  const Case cases[] = {
      {.line = "RECITE RED", .printed = {}},  // not carried: only the blue one is
      {.line = "RECITE BLUE ", .printed = {}},
      {.line = "RECITE YELLOW", .printed = {}},
      {.line = "RECITE blue", .printed = {"", "Please use CAPS LOCK throughout this game."}}};
  for (const Case& c : cases) {
    CommandGame game;
    game.in(room::kGully).holding({item::kBlueScroll});
    // The whole output is compared, so an empty list means that not even a blank row was printed.
    EXPECT_EQ(game.dispatch(c.line), c.printed) << c.line;
    EXPECT_EQ(game.state.carried[item::kBlueScroll], 1) << c.line;
    EXPECT_EQ(game.state.hit_points, 100) << c.line;
  }
}

TEST(Scrolls, NoRecitalBeforeAMonster) {
  CommandGame game;
  game.in(room::kHallway).holding({item::kRedScroll});
  EXPECT_EQ(game.dispatch("RECITE RED"),
            Lines{"You cannot recite a scroll if someone else is present."});
  // A refusal must come before the scroll is used up, and the elf must still be there.
  EXPECT_EQ(game.state.carried[item::kRedScroll], 1);
  EXPECT_EQ(game.room(room::kHallway).monster, monster::kElf);
  EXPECT_EQ(game.state.command, "");
  // RECITE alone is a REC first, and Merlin's courtyard holds no monster.
  EXPECT_EQ(game.dispatch("RECITE"), Lines{});
  // The changed room shows that the line was taken as a move, not as a recital refused because of
  // the elf.
  EXPECT_EQ(game.state.current_room, room::kCourtyard);
}

}  // namespace
}  // namespace marrowen::testing
