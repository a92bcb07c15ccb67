// The nine locks through the command chain.
#include <gtest/gtest.h>

#include "commands/command_game.h"

namespace marrowen::testing {
namespace {

// Checks that a lock opens for its own key, in its own room, on the right word, and otherwise
// stays shut. The table holds one row for each lock, and the first test plays every row in a new
// game: shut exit, UNLOCK, key spent or kept, way through, second UNLOCK. The remaining tests
// cover wrong combinations, two similar keys held together, and an object already lying where the
// safe opens. Rows name their fields in declaration order, as the language requires, so a new
// field must be placed with that in mind.
struct LockCase {
  int room;
  int key;
  int exit = 0;      // 0: the safe
  int leads_to = 0;  // through the opened exit
  // False means that UNLOCK uses the key up. The kGallery row alone sets it to true.
  bool key_kept = false;
  const char* message;
};

const LockCase kLocks[] = {
    {.room = room::kWineCellar, .key = item::kKey, .message = "You unlock the safe!!"},
    {.room = room::kGuardWall,
     .key = item::kKeyWest,
     .exit = kEast,
     .leads_to = 26,
     .message = "You unlock the west way - it leads east?!"},
    {.room = room::kSevenMileIsland,
     .key = item::kStarblazeKey,
     .exit = kEast,
     .leads_to = 104,
     .message = "You unlock the star gate - it leads east into a cave."},
    {.room = room::kFortressGates,
     .key = item::kFortKey,
     .exit = kSouth,
     .leads_to = 40,
     .message = "You unlock the fortress door - what lies within....?"},
    {.room = room::kTwilightZone,
     .key = item::kBlackKey,
     .exit = kWest,
     .leads_to = 90,
     .message = "You unlock the black door - a DARK room lies west."},
    {.room = room::kInnerTwilight,
     .key = item::kSmallBlackKey,
     .exit = kWest,
     .leads_to = 97,
     .message = "You unlock the black door - a DARKER room lies west."},
    {.room = room::kGallery,
     .key = item::kSpiral,
     .exit = kWest,
     .leads_to = 91,
     .key_kept = true,
     .message = "You unlock the door - a room lies west."},
    {.room = room::kRiverBank,
     .key = item::kCoralKey,
     .exit = kEast,
     .leads_to = 92,
     .message = "You unlock the door - a room lies east."},
    {.room = room::kGreatGates,
     .key = item::kDecorativeKey,
     .exit = kEast,
     .leads_to = 31,
     .message = "You unlock the gate."},
};

// Indexed by LockCase::exit, so the order must match the values of the direction constants. Slot 0
// is a filler: exit 0 is the safe, which is tested with GET instead of a walk.
const char* const kDirections[] = {"", "N", "S", "W", "E"};

TEST(Locks, EachKeyOpensItsLockInItsRoom) {
  for (const LockCase& c : kLocks) {
    CommandGame game;
    // The rooms beyond 92 and 97 are underwater and dark.
    game.in(c.room).holding({c.key, item::kDivingSuit, item::kLantern});
    // Takes away a monster that may be there, so the outcome rests on the lock and the key alone.
    game.room(c.room).monster = 0;
    if (c.exit != 0) {
      // A shut exit leads back to its own room. At kGuardWall the east exit holds 25, the room
      // itself, until UNLOCK makes it 26.
      EXPECT_EQ(game.room(c.room).exits[c.exit], c.room) << "shut at first";
    }

    EXPECT_EQ(game.dispatch("UNLOCK"), Lines{c.message}) << c.room;
    EXPECT_EQ(game.state.carried[static_cast<size_t>(c.key)], c.key_kept ? 1 : 0) << c.room;
    // The safe opens no exit. What shows that it is open is the CROSSBOW now lying in the room.
    if (c.exit == 0) {
      EXPECT_EQ(game.dispatch("GET"), Lines{"You pick up the CROSSBOW"});
    } else {
      // What the move prints is ignored, and only the room reached counts.
      game.dispatch(kDirections[c.exit]);
      EXPECT_EQ(game.state.current_room, c.leads_to) << c.room;
    }

    // A used-up key opens nothing twice; the SPIRAL OF TRUTH says its message again.
    game.in(c.room);
    // The player was put back in the lock's room first, because the walk had led out of it.
    EXPECT_EQ(game.dispatch("UNLOCK"), c.key_kept ? Lines{c.message} : Lines{}) << c.room;
  }
}

// One game runs through the failures, so the state checks at the end cover them all together. Each
// attempt has a single thing wrong: the key, then the room, then the word.
TEST(Locks, WrongKeyWrongRoomOrWrongWordOpenNothing) {
  CommandGame game;
  game.in(room::kGuardWall).holding({item::kKey});  // the KEY belongs to the safe
  EXPECT_EQ(game.dispatch("UNLOCK"), Lines{});
  game.in(room::kEmptyRoad).holding({item::kKeyWest});
  EXPECT_EQ(game.dispatch("UNLOCK"), Lines{});
  game.in(room::kGuardWall);
  EXPECT_EQ(game.dispatch("UNLOC"), Lines{});
  EXPECT_EQ(game.dispatch("unlock"), (Lines{"", "Please use CAPS LOCK throughout this game."}));
  // 25 is the room's own number, so the exit is still shut, and the check after it shows that the
  // failed attempts did not cost the key.
  EXPECT_EQ(game.room(room::kGuardWall).exits[kEast], 25);
  EXPECT_EQ(game.state.carried[item::kKeyWest], 1);

  for (const char* line : {"UNLOCK", "UNLOCK DOOR", "UNLOCKING"}) {
    // A new game for each spelling, since the first success uses up the key. UNLOCK may be
    // followed by more letters or words, but UNLOC above is too short.
    CommandGame other;
    other.in(room::kGreatGates).holding({item::kDecorativeKey});
    EXPECT_EQ(other.dispatch(line), Lines{"You unlock the gate."}) << line;
  }
}

// With both keys held, the room decides which one is used. The first UNLOCK must leave the SMALL
// BLACK KEY alone, or the second door could not be opened.
TEST(Locks, BothBlackKeysOpenOneDoorAtATime) {
  CommandGame game;
  game.in(room::kTwilightZone).holding({item::kBlackKey, item::kSmallBlackKey});
  EXPECT_EQ(game.dispatch("UNLOCK"), Lines{"You unlock the black door - a DARK room lies west."});
  EXPECT_EQ(game.state.carried[item::kBlackKey], 0);
  EXPECT_EQ(game.state.carried[item::kSmallBlackKey], 1);
  game.in(room::kInnerTwilight);
  EXPECT_EQ(game.dispatch("UNLOCK"), Lines{"You unlock the black door - a DARKER room lies west."});
}

TEST(Locks, TheSafeReplacesWhatLayInTheCellar) {
  CommandGame game;
  game.in(room::kWineCellar).holding({item::kKey, item::kAxe});
  game.dispatch("DROP 9");
  // Makes sure the AXE really lies there, without which the last check would not show a
  // replacement. A room holds one object number, so opening the safe overwrites it.
  EXPECT_EQ(game.room(room::kWineCellar).object, item::kAxe);
  game.dispatch("UNLOCK");
  EXPECT_EQ(game.room(room::kWineCellar).object, item::kCrossbow);
}

}  // namespace
}  // namespace marrowen::testing
