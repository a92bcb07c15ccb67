// Thefts, junkings and spells in a fight, and the candidate search they share.
#include "combat/thefts.h"

#include <gtest/gtest.h>

#include "combat/combat_game.h"

namespace marrowen::testing {
namespace {

// The search first tries the item passed as its last argument, without a draw, and then draws item
// numbers until one is carried. The cup is not carried here, so both calls go on to the draws.
TEST(CandidateSearch, DrawsUntilACarriedItemComesUp) {
  CombatGame game;
  game.holding({item::kRedScroll});
  // 3 is not carried, so the search draws again and ends on the second value. Stopping early would
  // leave a value over and fail expect_script_used.
  game.script({pick(3, 40), pick(item::kRedScroll, 40)});
  EXPECT_EQ(candidate_search(game.state, game.random, item::kCup), item::kRedScroll);
  game.expect_script_used();

  game.script({pick(0, 40)});  // item 0 counts while its flag is 1
  // Item 0 comes back as a real result, not as an empty optional, so a caller has to handle both
  // kinds of "nothing to take".
  EXPECT_EQ(candidate_search(game.state, game.random, item::kCup), item::kNothing);
  game.expect_script_used();
}

// Nothing that a draw can give is carried (item 0 dropped; THE ASHES never come up): the search
// gives up instead of drawing for ever.
TEST(CandidateSearch, EndsWithoutACandidateWhenNothingCanComeUp) {
  CombatGame game;
  // With this flag still at 1 a draw of 0 would end the search with kNothing.
  game.state.carried[item::kNothing] = 0;
  EXPECT_EQ(candidate_search(game.state, game.random, item::kGreenScroll), std::nullopt);
  game.holding({item::kAshes});
  EXPECT_EQ(candidate_search(game.state, game.random, item::kGreenScroll), std::nullopt);
  // The ashes can be found only as the item tried first, since that needs no draw.
  EXPECT_EQ(candidate_search(game.state, game.random, item::kAshes), item::kAshes);
}

// The butler in the ballroom (room 6), fought with the AXE.
struct TheftCase {
  const char* what;
  std::vector<int> carried;
  // 0 means an empty room; a room holds one object at a time.
  float room_object;
  // Random values in the order of use. The grab and the junking each run a search of their own,
  // and every value must be consumed.
  std::vector<double> script;
  Lines printed;
  int gone;          // the item no longer carried, or -1
  float room_after;  // the room's object afterwards
};

// In an empty room the foe grabs, and the item found ends up lying there. A grab that finds item 0
// or the weapon turns into a junking, a second search whose item is destroyed; a room with an
// object goes straight to that. The junking spares item 0, the weapon, the KEY, the LANTERN and
// the cup, and does not search again after meeting one of them.
TEST(FightTheft, StealsIntoAnEmptyRoomOrJunksAnUnprotectedItem) {
  // In the second case 0 ends the grab, then the junking draws the red scroll, whose flag drops to
  // 0 while the room stays empty. In the last case the cup is found without a draw, so the script
  // is empty and the red scroll is spared.
  const TheftCase cases[] = {
      {.what = "a grab into the empty room",
       .carried = {item::kRedScroll},
       .room_object = 0,
       .script = {pick(3, 40), pick(item::kRedScroll, 40)},
       .printed = {"a butler steals your RED SCROLL as you fight!"},
       .gone = item::kRedScroll,
       .room_after = item::kRedScroll},
      {.what = "a grab of item 0 becomes a junking",
       .carried = {item::kRedScroll},
       .room_object = 0,
       .script = {pick(0, 40), pick(item::kRedScroll, 40)},
       .printed = {"a butler steals and junks your RED SCROLL - it is destroyed!"},
       .gone = item::kRedScroll,
       .room_after = 0},
      {.what = "a grab of the weapon becomes a junking",
       .carried = {item::kRedScroll},
       .room_object = 0,
       .script = {pick(item::kAxe, 40), pick(item::kRedScroll, 40)},
       .printed = {"a butler steals and junks your RED SCROLL - it is destroyed!"},
       .gone = item::kRedScroll,
       .room_after = 0},
      {.what = "a room with an object: straight to the junking",
       .carried = {item::kRedScroll},
       .room_object = item::kCrossbow,
       .script = {pick(item::kRedScroll, 40)},
       .printed = {"a butler steals and junks your RED SCROLL - it is destroyed!"},
       .gone = item::kRedScroll,
       .room_after = item::kCrossbow},
      {.what = "only the weapon carried: nothing, ever",
       .carried = {},
       .room_object = 0,
       .script = {pick(item::kAxe, 40), pick(0, 40)},
       .printed = {},
       .gone = -1,
       .room_after = 0},
      {.what = "the weapon is never junked",
       .carried = {},
       .room_object = item::kCrossbow,
       .script = {pick(item::kAxe, 40)},
       .printed = {},
       .gone = -1,
       .room_after = item::kCrossbow},
      {.what = "a key is protected",
       .carried = {item::kKey},
       .room_object = item::kCrossbow,
       .script = {pick(item::kKey, 40)},
       .printed = {},
       .gone = -1,
       .room_after = item::kCrossbow},
      {.what = "the LANTERN is protected",
       .carried = {item::kLantern},
       .room_object = item::kCrossbow,
       .script = {pick(item::kLantern, 40)},
       .printed = {},
       .gone = -1,
       .room_after = item::kCrossbow},
      {.what = "the cup is where the junking starts, and it is protected",
       .carried = {item::kCup, item::kRedScroll},
       .room_object = item::kCrossbow,
       .script = {},
       .printed = {},
       .gone = -1,
       .room_after = item::kCrossbow},
  };
  for (const TheftCase& c : cases) {
    SCOPED_TRACE(c.what);
    CombatGame game;
    game.against(38, item::kAxe).in(room::kBallroom);
    // The butler is moved by hand so that the room the player stands in is also the one that holds
    // him.
    game.state.rooms[room::kHallway].monster = 0;
    game.room(room::kBallroom).monster = 38;
    // These come on top of the AXE and item 0, which are carried already and can therefore end a
    // search.
    for (const int item : c.carried) game.state.carried[static_cast<size_t>(item)] = 1;
    game.room(room::kBallroom).object = c.room_object;
    game.script(c.script);
    fight_theft(game.state, game.console, game.weapon);
    game.expect_script_used();
    const std::vector<ScreenRow> rows = game.terminal.rows();
    EXPECT_EQ(texts(rows), c.printed);
    EXPECT_EQ(game.room(room::kBallroom).object, c.room_after);
    EXPECT_EQ(game.state.carried[item::kAxe], 1);
    // The guard matters: -1 cast to size_t would be a huge index.
    if (c.gone >= 0) {
      EXPECT_EQ(game.state.carried[static_cast<size_t>(c.gone)], 0);
    }
    // One call costs the player at most one item, so the rest must still be there.
    for (const int item : c.carried) {
      if (item != c.gone) {
        EXPECT_EQ(game.state.carried[static_cast<size_t>(item)], 1) << item;
      }
    }
    if (c.printed.empty()) {
      EXPECT_EQ(game.clock.naps, 0);  // no pause
      continue;
    }
    EXPECT_EQ(rows[0].colours.front(), 10);
    EXPECT_EQ(game.console.colour(), 7);
    // This shows that a pause took place, not how long it was.
    EXPECT_GT(game.clock.naps, 0);  // the 1.7 seconds
  }
}

// A player who dropped item 0 "carries" it again after a theft, not after a junking.
TEST(FightTheft, GivesItemZeroBackAfterATheftOnly) {
  // One draw serves both runs: the red scroll is grabbed in the empty hallway and junked in the
  // full one.
  for (const bool room_full : {false, true}) {
    CombatGame game;
    game.against(38, item::kAxe).holding({item::kRedScroll});
    // Clearing the flag makes its return visible below.
    game.state.carried[item::kNothing] = 0;
    if (room_full) game.room(room::kHallway).object = item::kCrossbow;
    game.script({pick(item::kRedScroll, 40)});  // the grab, or the junking
    fight_theft(game.state, game.console, game.weapon);
    game.expect_script_used();
    EXPECT_EQ(game.state.carried[item::kRedScroll], 0);
    EXPECT_EQ(game.state.carried[item::kNothing], room_full ? 0 : 1);
  }
}

// Obi-Wan Kenobi's spell, fought with the BROADSWORD (item 35). Room 1 starts with the AXE and
// room 2 with nothing.
TEST(FightSpell, SendsAnItemToMerlinAfterMakingRoomThere) {
  CombatGame game;
  game.against(monster::kObiWan, 35).holding({item::kKey, item::kRedScroll});
  // Item 0 is dropped so that the last check can see the spell give it back, as a theft does.
  game.state.carried[item::kNothing] = 0;
  game.script({pick(item::kKey, 40)});
  fight_spell(game.state, game.console, game.weapon);
  game.expect_script_used();
  const std::vector<ScreenRow> rows = game.terminal.rows();
  ASSERT_EQ(texts(rows), Lines{"Obi-Wan Kenobi casts a spell - your KEY is returned to Merlin!"});
  EXPECT_EQ(rows[0].colours.front(), 10);
  EXPECT_EQ(game.console.colour(), 7);
  EXPECT_GT(game.clock.naps, 0);
  EXPECT_EQ(game.room(room::kCourtyard).object, item::kKey);  // a key sent back is not lost
  // The AXE has to leave room 1 before the KEY arrives, or the KEY would overwrite it.
  EXPECT_EQ(game.room(room::kHallway).object, item::kAxe);
  EXPECT_EQ(game.state.carried[item::kKey], 0);
  EXPECT_EQ(game.state.carried[item::kNothing], 1);
}

// Room is made before the candidate is judged. When the weapon or item 0 comes up, nothing is
// sent, yet the AXE has already moved from room 1 to room 2. With rooms 1 to 6 full the spell ends
// before any draw, hence the empty script.
TEST(FightSpell, DoesNothingWithoutRoomAtMerlinOrWithoutACandidate) {
  struct Case {
    const char* what;
    std::vector<int> full_rooms;
    std::vector<double> script;
    float room1_after, room2_after;
  };
  const Case cases[] = {
      {.what = "rooms 1 to 6 all hold objects",
       .full_rooms = {2, 3, 4, 5, 6},
       .script = {},
       .room1_after = item::kAxe,
       .room2_after = item::kCake},
      {.what = "the weapon comes up",
       .full_rooms = {},
       .script = {pick(35, 40)},
       .room1_after = 0,
       .room2_after = item::kAxe},
      {.what = "item 0 comes up",
       .full_rooms = {},
       .script = {pick(0, 40)},
       .room1_after = 0,
       .room2_after = item::kAxe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombatGame game;
    game.against(monster::kObiWan, 35).holding({item::kRedScroll});
    // Room 1 is not in the list because it already holds the AXE.
    for (const int room : c.full_rooms) game.room(room).object = item::kCake;
    game.script(c.script);
    fight_spell(game.state, game.console, game.weapon);
    game.expect_script_used();
    EXPECT_EQ(game.printed(), Lines{});
    EXPECT_EQ(game.room(room::kCourtyard).object, c.room1_after);
    EXPECT_EQ(game.room(room::kHallway).object, c.room2_after);
    // The red scroll is carried in each case but never drawn, so it must stay with the player.
    EXPECT_EQ(game.state.carried[item::kRedScroll], 1);
    EXPECT_EQ(game.clock.naps, 0);
  }
}

TEST(MakeRoomAtMerlin, MovesRoomOnesObjectToTheFirstFreeRoomUpToSix) {
  CombatGame game;
  // Filling the hallway and the east gate forces the search past the nearest rooms, whose objects
  // must not be overwritten.
  game.room(room::kHallway).object = item::kCake;
  game.room(room::kEastGate).object = item::kFish;
  make_room_at_merlin(game.state);
  EXPECT_EQ(game.room(room::kCourtyard).object, 0);
  EXPECT_EQ(game.room(room::kHallway).object, item::kCake);
  EXPECT_EQ(game.room(room::kEastGate).object, item::kFish);
  EXPECT_EQ(game.room(room::kFountain).object, item::kCake);  // already there in the world data
  // The arsenal is the first free room here. The ballroom, room 6, is free as well and stays
  // empty, so the object goes to one room only.
  EXPECT_EQ(game.room(room::kArsenal).object, item::kAxe);
  EXPECT_EQ(game.room(room::kBallroom).object, 0);
}

}  // namespace
}  // namespace marrowen::testing
