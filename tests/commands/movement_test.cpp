// Moving about through the command chain: the whole map walked, the way up, the return to Merlin
// and the look command.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "commands/command_game.h"

namespace marrowen::testing {
namespace {

// Every room reachable from room 1 by N, S, W, E and U, each tried from every room found, with
// all monsters gone (killed) and the DIVING SUIT and the LANTERN carried. With `keys`, every key
// is carried and UNLOCK has been typed in each lock's room first.
std::set<int> walk_from_room_one(bool keys) {
  CommandGame game;
  game.holding({item::kDivingSuit, item::kLantern});
  for (int r = 0; r <= kRoomCount; ++r) game.room(r).monster = 0;
  if (keys) {
    game.holding({item::kKey, item::kKeyWest, item::kStarblazeKey, item::kFortKey, item::kBlackKey,
                  item::kSmallBlackKey, item::kSpiral, item::kCoralKey, item::kDecorativeKey});
    for (const int lock_room : {17, 25, 103, 39, 88, 90, 11, 34, 30}) {
      game.in(lock_room);
      EXPECT_EQ(game.dispatch("UNLOCK").size(), 1u) << "lock in room " << lock_room;
    }
  }
  std::set<int> seen = {1};
  std::deque<int> queue = {1};
  while (!queue.empty()) {
    const int room = queue.front();
    queue.pop_front();
    for (const char* word : {"N", "S", "W", "E", "U"}) {
      game.in(room);
      EXPECT_EQ(game.dispatch(word), Lines{}) << room << " " << word;
      const int next = static_cast<int>(game.state.current_room);
      if (seen.insert(next).second) queue.push_back(next);
    }
  }
  return seen;
}

TEST(Movement, EveryRoomCanBeReachedOnceTheLocksAreOpen) {
  std::set<int> all;
  for (int r = 1; r <= kRoomCount; ++r) all.insert(r);
  EXPECT_EQ(walk_from_room_one(true), all);

  // Without the keys the rooms behind the nine locks stay out of reach, and only they.
  const std::set<int> reached = walk_from_room_one(false);
  std::set<int> behind_locks;
  for (int r = 1; r <= kRoomCount; ++r) {
    if (!reached.contains(r)) behind_locks.insert(r);
  }
  const std::set<int> expected = {26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,  41,  42, 43,
                                  44, 45, 90, 91, 92, 93, 94, 95, 96, 97, 99, 103, 104, 113};
  EXPECT_EQ(behind_locks, expected);
}

TEST(Movement, WallsUpAndLook) {
  struct Case {
    int room;
    bool monster_gone;
    const char* line;
    int room_after;
  };
  const Case cases[] = {
      {.room = room::kHallway,
       .monster_gone = false,
       .line = "W",
       .room_after = 2},  // a wall: nothing happens
      {.room = room::kPillarFoot,
       .monster_gone = false,
       .line = "U",
       .room_after = 115},  // the foot of the pillar
      {.room = room::kRopeBridge,
       .monster_gone = true,
       .line = "U",
       .room_after = 106},  // the rope bridge once its monster is gone
      {.room = room::kSecretCave,
       .monster_gone = false,
       .line = "U",
       .room_after = 104},  // no way up here
      {.room = room::kCourtyard, .monster_gone = false, .line = "U", .room_after = 1},
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(c.room);
    if (c.monster_gone) game.room(c.room).monster = 0;
    EXPECT_EQ(game.dispatch(c.line), Lines{}) << c.room << " " << c.line;
    EXPECT_EQ(game.state.current_room, c.room_after) << c.room << " " << c.line;
    EXPECT_EQ(game.state.described_room, c.room) << c.room << " " << c.line;
  }

  for (const char* line : {"L", "LOOK", "LIGHT"}) {
    CommandGame game;
    game.in(room::kEmptyRoad);
    EXPECT_EQ(game.dispatch(line), Lines{}) << line;
    EXPECT_EQ(game.state.described_room, 0) << line;
    EXPECT_EQ(game.state.current_room, room::kEmptyRoad) << line;
  }
  CommandGame game;
  game.in(room::kEmptyRoad);
  game.dispatch("look");
  EXPECT_EQ(game.state.described_room, 22);
}

TEST(Movement, RecLeadsBackToMerlinFromAnywhereButAMonstersBlock) {
  struct Case {
    int room;
    const char* line;
    int room_after;
  };
  const Case cases[] = {
      {.room = room::kEmptyRoad, .line = "REC", .room_after = 1},
      {.room = room::kEmptyRoad, .line = "RECALL", .room_after = 1},  // six characters still count
      {.room = room::kEmptyRoad, .line = "RECORDS", .room_after = 22},
      {.room = room::kEmptyRoad, .line = "REC ME!", .room_after = 22},
      {.room = room::kSiriusInnerChamber,
       .line = "REC",
       .room_after = 1},  // out of the dark, after its message
  };
  for (const Case& c : cases) {
    CommandGame game;
    game.in(c.room);
    game.dispatch(c.line);
    EXPECT_EQ(game.state.current_room, c.room_after) << c.room << " " << c.line;
  }

  CommandGame game;
  game.in(room::kBottomlessPit);
  EXPECT_EQ(game.dispatch("REC"), Lines{"a marsh snake stops you!"});
  EXPECT_EQ(game.state.current_room, room::kBottomlessPit);
  game.room(room::kBottomlessPit).monster = 0;
  EXPECT_EQ(game.dispatch("REC"), Lines{});
  EXPECT_EQ(game.state.current_room, room::kCourtyard);
}

}  // namespace
}  // namespace marrowen::testing
