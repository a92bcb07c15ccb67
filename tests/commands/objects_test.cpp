// GET, DROP and the food through the command chain.
#include <gtest/gtest.h>

#include "commands/command_game.h"

namespace marrowen::testing {
namespace {

// Checks how objects pass between a room and the player, and how food turns into hit points. A
// room has one object slot, with 0 for empty, and the player has a count for each item, so GET and
// DROP are checked on both sides. Eating happens within dispatch() after the typed command, which
// is why food can go on an unrelated line or straight after GET. The healing includes a random
// draw, so the tests script its value before sending the line.
TEST(Objects, GetTakesTheOneObjectOfTheRoomAndNoSecondCopy) {
  CommandGame game;
  game.in(room::kCourtyard);
  // The words after GET are ignored: the player gets what lies in the room, whatever was named.
  EXPECT_EQ(game.dispatch("GET SOMETHING ELSE"), Lines{"You pick up the AXE"});
  EXPECT_EQ(game.state.carried[item::kAxe], 1);
  EXPECT_EQ(game.room(room::kCourtyard).object, 0);
  EXPECT_EQ(game.dispatch("GET"), Lines{});  // nothing left

  // A second copy of what is held stays where it lies.
  game.in(room::kIceRoad).room(room::kIceRoad).monster = 0;
  // The monster has been removed and the same scroll is already held, so the duplicate is the one
  // reason left for GET to refuse.
  game.holding({item::kBlueScroll});
  EXPECT_EQ(game.dispatch("GET"), Lines{"You can't hold more than one BLUE SCROLL at once."});
  EXPECT_EQ(game.room(room::kIceRoad).object, item::kBlueScroll);
}

// A refused DROP is silent and must change neither side. The number counts wherever it stands in
// the line, so DROP AXE 9 does the same as DROP 9.
TEST(Objects, DropNeedsACarriedItemAndAnEmptyRoom) {
  struct Case {
    int room;
    const char* line;
    Lines printed;
    bool axe_still_carried;
  };
  const Case cases[] = {
      {.room = room::kEmptyRoad,
       .line = "DROP 9",
       .printed = {"You drop the AXE"},
       .axe_still_carried = false},
      {.room = room::kEmptyRoad,
       .line = "DROP AXE 9",
       .printed = {"You drop the AXE"},
       .axe_still_carried = false},
      {.room = room::kFountain,
       .line = "DROP 9",
       .printed = {},
       .axe_still_carried = true},  // the room holds the CAKE already
      {.room = room::kEmptyRoad,
       .line = "DROP 8",
       .printed = {},
       .axe_still_carried = true},  // the CAKE is not carried
      {.room = room::kEmptyRoad,
       .line = "DROP 99",
       .printed = {},
       .axe_still_carried = true},  // outside the item table: silently not carried
      {.room = room::kEmptyRoad, .line = "DROP -5", .printed = {}, .axe_still_carried = true},
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(c.room).holding({item::kAxe});
    // Read before the command, because a successful DROP overwrites it. Rooms store object numbers
    // as float.
    const float object = game.room(c.room).object;
    EXPECT_EQ(game.dispatch(c.line), c.printed) << c.room << " " << c.line;
    EXPECT_EQ(game.state.carried[item::kAxe] == 1, c.axe_still_carried) << c.line;
    // After a refusal the room keeps what it had, such as the CAKE at the fountain or 0 on the
    // empty road. After a success it holds the AXE.
    EXPECT_EQ(game.room(c.room).object, c.axe_still_carried ? object : item::kAxe) << c.line;
  }

  CommandGame game;
  game.in(room::kEmptyRoad).holding({item::kAxe});
  game.dispatch("DROP 9");
  // The dropped AXE can be picked up again, so DROP leaves the room in a state that GET accepts.
  EXPECT_EQ(game.dispatch("GET"), Lines{"You pick up the AXE"});
}

// A line without a number drops item 0, which is named NOTHING and counts as held at the start.
// KILL without a number then finds no weapon and prints nothing. The hallway is used because a
// monster stands there, so the silence is not for want of an opponent.
TEST(Objects, DroppingNothingLeavesKillWithoutAWeapon) {
  CommandGame game;
  game.in(room::kEmptyRoad);
  EXPECT_EQ(game.dispatch("DROP X"), Lines{"You drop the NOTHING"});
  EXPECT_EQ(game.state.carried[item::kNothing], 0);
  game.in(room::kHallway);
  EXPECT_EQ(game.dispatch("KILL"), Lines{});
}

TEST(Objects, FoodIsEatenAndHeals) {
  struct Case {
    int room;  // holding the food there
    int food;
    // The scripted random value. 0.0 gives the least healing and 0.99 shows the upper end.
    double draw_value;
    const char* line;
    const char* message;
    // The total after eating, counted from the 100 of a new game. The CAKE heals 25 to 29, the
    // FISH 45 to 53 and the SEAWEED 5 to 13 for the two draws.
    float hit_points;
  };
  // CAKE and FISH are eaten whatever is typed, even on an empty line, while the SEAWEED needs EAT
  // or a longer word such as EATING. "SC " with its trailing blank prints no figures, so the food
  // message is the only line expected.
  const Case cases[] = {
      {.room = room::kEmptyRoad,
       .food = item::kCake,
       .draw_value = 0.0,
       .line = "",
       .message = "You eat the cake - it looked too delicious to leave!!",
       .hit_points = 125},
      {.room = room::kEmptyRoad,
       .food = item::kCake,
       .draw_value = 0.99,
       .line = "N",
       .message = "You eat the cake - it looked too delicious to leave!!",
       .hit_points = 129},
      {.room = room::kEmptyRoad,
       .food = item::kFish,
       .draw_value = 0.0,
       .line = "",
       .message = "You eat the fish - pity there were no chips...",
       .hit_points = 145},
      {.room = room::kEmptyRoad,
       .food = item::kFish,
       .draw_value = 0.99,
       .line = "SC ",
       .message = "You eat the fish - pity there were no chips...",
       .hit_points = 153},
      {.room = room::kEmptyRoad,
       .food = item::kSeaweed,
       .draw_value = 0.0,
       .line = "EAT",
       .message = "You eat the seaweed - YUCK! it's AWFUL!!! (but healthy)",
       .hit_points = 105},
      {.room = room::kEmptyRoad,
       .food = item::kSeaweed,
       .draw_value = 0.99,
       .line = "EATING",
       .message = "You eat the seaweed - YUCK! it's AWFUL!!! (but healthy)",
       .hit_points = 113},
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(c.room).holding({c.food});
    // Must come before dispatch(), which uses the value while the food is eaten.
    game.random.script({c.draw_value});
    EXPECT_EQ(game.dispatch(c.line), Lines{c.message}) << c.food << " " << c.line;
    // Exact comparison works, as small whole numbers have no rounding error in a float.
    EXPECT_EQ(game.state.hit_points, c.hit_points) << c.food << " " << c.line;
    EXPECT_EQ(game.state.carried[static_cast<size_t>(c.food)], 0);
  }

  CommandGame game;
  game.in(room::kEmptyRoad).holding({item::kSeaweed});
  EXPECT_EQ(game.dispatch(""), Lines{});  // the seaweed waits for EAT
  // Taken away by hand, so EAT now has nothing to work on. The 100 hit points checked below show
  // that neither line healed.
  game.state.carried[item::kSeaweed] = 0;
  EXPECT_EQ(game.dispatch("EAT"), Lines{});
  EXPECT_EQ(game.state.hit_points, 100);

  // Picked up and eaten on one line.
  game.in(room::kKitchens);
  game.random.script({0.5});
  // The order of the two messages shows that GET runs before the eating. A draw of 0.5 makes the
  // FISH heal 49, so 100 becomes 149.
  EXPECT_EQ(game.dispatch("GET"),
            (Lines{"You pick up the FISH", "You eat the fish - pity there were no chips..."}));
  EXPECT_EQ(game.state.hit_points, 149);
}

}  // namespace
}  // namespace marrowen::testing
