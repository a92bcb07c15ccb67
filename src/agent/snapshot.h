// The bytes of a snapshot: what a game's future depends on, in an order and an encoding of their
// own (little-endian integers, floats by their bits), so that a snapshot taken on one platform
// restores on any other. What never changes in play is not in it (the world's texts, the items,
// the notices, every monster's row but the phoenix's): a restore keeps what the session loaded,
// the same for every game of one version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// A digest of the state that a snapshot holds, leaving out the random generator and the count of
// moves: equal for equal states (so for two games that have reached the same place by other
// lines or at other times), and different for different states but by a chance of about one in
// 2^64. The same on every platform and in every build of one version.
uint64_t state_key(const GameState& state, const SessionRecord& record);

// The state keys of one game after another, each worked out at little more than the cost of what
// changed since the last: the parts of the state that are as they were keep their digests.
class StateKeys {
 public:
  uint64_t key(const GameState& state, const SessionRecord& record);

 private:
  static constexpr size_t kBlockWords = 16;
  uint64_t block_digest(size_t block) const;

  std::vector<uint32_t> words_;       // the state's fields, a word each, in blocks
  std::vector<uint32_t> last_words_;  // those of the last key
  std::vector<uint64_t> block_digests_;
  uint64_t sum_ = 0;
};

// Checks `bytes` whole, then sets the parts of `state` that a snapshot holds, the generator and
// `record` from it. Throws std::invalid_argument, saying why, for bytes that are no snapshot or
// one of another version; nothing is changed then.
void read_snapshot(std::string_view bytes, GameState& state, RandomSource& random,
                   SessionRecord& record);

}  // namespace marrowen
