#include "commands/locks.h"

#include <array>
#include <string_view>

namespace marrowen {

namespace {

struct Lock {
  int room;
  int key;
  int exit;      // the wall that opens (kNorth..kEast), or 0 for the safe
  int leads_to;  // the room the opened exit leads to
  int item;      // what the safe holds; put into the room's object slot, replacing what lay there
  bool uses_up_key;
  std::string_view message;
};

// The order matters only in that the command chain tries 1-3 early and 4-9 late; every lock has
// its own room, so at most one opens on a line.
constexpr std::array<Lock, kLockCount> kLocks = {{
    {17, item::kKey, 0, 0, item::kCrossbow, true, "You unlock the safe!!"},
    {25, item::kKeyWest, kEast, 26, 0, true, "You unlock the west way - it leads east?!"},
    {103, item::kStarblazeKey, kEast, 104, 0, true,
     "You unlock the star gate - it leads east into a cave."},
    {39, item::kFortKey, kSouth, 40, 0, true,
     "You unlock the fortress door - what lies within....?"},
    {88, item::kBlackKey, kWest, 90, 0, true, "You unlock the black door - a DARK room lies west."},
    {90, item::kSmallBlackKey, kWest, 97, 0, true,
     "You unlock the black door - a DARKER room lies west."},
    // The SPIRAL OF TRUTH is kept: it also counts towards knighthood.
    {11, item::kSpiral, kWest, 91, 0, false, "You unlock the door - a room lies west."},
    {34, item::kCoralKey, kEast, 92, 0, true, "You unlock the door - a room lies east."},
    {30, item::kDecorativeKey, kEast, 31, 0, true, "You unlock the gate."},
}};

constexpr std::array<LockedExit, kLockedExitCount> list_locked_exits() {
  std::array<LockedExit, kLockedExitCount> exits{};
  size_t n = 0;
  for (const Lock& lock : kLocks) {
    if (lock.exit != 0) exits[n++] = {lock.room, lock.exit, lock.leads_to};
  }
  return exits;
}

constexpr std::array<LockedExit, kLockedExitCount> kLockedExits = list_locked_exits();

}  // namespace

const std::array<LockedExit, kLockedExitCount>& locked_exits() { return kLockedExits; }

bool lock_opens_here(const GameState& state, int number) {
  if (number < 1 || number > kLockCount) return false;
  const Lock& lock = kLocks[static_cast<size_t>(number - 1)];
  return state.carries(lock.key) && state.current_room == lock.room;
}

bool opening_changes_state(const GameState& state, int number) {
  if (number < 1 || number > kLockCount) return false;
  const Lock& lock = kLocks[static_cast<size_t>(number - 1)];
  const Room& room = state.rooms[static_cast<size_t>(lock.room)];
  return lock.uses_up_key ||
         (lock.exit != 0 && room.exits[static_cast<size_t>(lock.exit)] != lock.leads_to) ||
         (lock.item != 0 && room.object != lock.item);
}

void open_lock(GameState& state, Console& console, int number) {
  if (!lock_opens_here(state, number)) return;
  const Lock& lock = kLocks[static_cast<size_t>(number - 1)];
  Room& room = state.rooms[static_cast<size_t>(lock.room)];
  if (lock.exit != 0)
    room.exits[static_cast<size_t>(lock.exit)] = static_cast<float>(lock.leads_to);
  if (lock.item != 0) room.object = static_cast<float>(lock.item);
  if (lock.uses_up_key) state.carried[static_cast<size_t>(lock.key)] = 0;
  console.print_text(lock.message);
  console.end_line();
}

}  // namespace marrowen
