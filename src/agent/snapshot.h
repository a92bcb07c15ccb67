// The bytes of a snapshot: what a game's future depends on, in an order and an encoding of their
// own (little-endian integers, floats by their bits), so that a snapshot taken on one platform
// restores on any other. What never changes in play is not in it (the world's texts, the items,
// the notices, every monster's row but the phoenix's): a restore keeps what the session loaded,
// the same for every game of one version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/random.h"
#include "world/game_state.h"

namespace marrowen {

// What the session adds to the game's state.
struct SessionRecord {
  int64_t moves = 0;
  bool done = false, won = false, died = false;
  uint8_t exit_status = 0;
};

// Replaces `out` with the snapshot of `state`, `random` and `record`.
void write_snapshot(const GameState& state, const RandomSource& random, const SessionRecord& record,
                    std::string& out);

// Checks `bytes` whole, then sets the parts of `state` that a snapshot holds, the generator and
// `record` from it. Throws std::invalid_argument, saying why, for bytes that are no snapshot or
// one of another version; nothing is changed then.
void read_snapshot(std::string_view bytes, GameState& state, RandomSource& random,
                   SessionRecord& record);

}  // namespace marrowen
