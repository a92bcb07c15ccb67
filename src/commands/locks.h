// The nine locks that UNLOCK opens: eight doors and gates, each a wall until its key opens it, and
// the safe in the wine cellar. A lock lives only in the room table: an exit that names its own
// room is shut, and once opened it stays open for the rest of the game.
#pragma once

#include <array>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr int kLockCount = 9;

// A wall that a lock opens: the exit names its own room while shut, `leads_to` once open.
struct LockedExit {
  int room;
  int exit;  // kNorth..kEast
  int leads_to;
};
inline constexpr int kLockedExitCount = 8;  // every lock but the safe
const std::array<LockedExit, kLockedExitCount>& locked_exits();

// Whether lock `number` (1..9) would open now: the player stands in its room with its key.
bool lock_opens_here(const GameState& state, int number);

// Whether opening lock `number` now (lock_opens_here() holds) would change the game: it uses up
// its key, or writes into the room table what is not there yet. The spiral door keeps its key,
// and once open only says so again.
bool opening_changes_state(const GameState& state, int number);

// Opens lock `number` (1..9) when lock_opens_here(); otherwise nothing happens and nothing is
// said. The caller has matched UNLOCK.
void open_lock(GameState& state, Console& console, int number);

}  // namespace marrowen
