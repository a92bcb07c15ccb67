// The bytes of a snapshot: what a game's future depends on (the PlayState part of the game's
// state, the random generator and the session's record), in an order and an encoding of their
// own (little-endian integers, floats by their bits), so that a snapshot taken on one platform
// restores on any other, and a CRC-32C of them at the end. What never changes in play (the
// World part) is not in it: a restore keeps what the session loaded, the same for every game of
// one version. A restore takes only a state that the game itself can reach: every field is
// checked against the values play can give it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/locks.h"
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

// The state keys of one game after another: a room, which few lines change, is digested again
// only when its table has marked it since the last key (see RoomTable) and it has changed. The
// keys of a game's table are taken by one StateKeys only, since it takes the marks; a key worked
// out once, by another reader, leaves them.
class StateKeys {
 public:
  enum Use { kFollow, kOnce };
  explicit StateKeys(Use use = kFollow) : takes_marks_(use == kFollow) {}
  uint64_t key(const GameState& state, const SessionRecord& record);

 private:
  void digest_room(const Room& room, size_t r);

  bool takes_marks_;
  const RoomTable* rooms_of_ = nullptr;  // the table whose marks the keys follow
  std::vector<uint32_t> words_;          // the last key's fields but the rooms', a word each
  std::array<uint32_t, kLockedExitCount> lock_words_{};  // the locked exits' among them
  // The rooms as the last key found them, each room's digest and their sum.
  std::array<Room, RoomTable::kSize> rooms_{};
  std::array<uint64_t, RoomTable::kSize> room_digests_{};
  uint64_t rooms_digest_ = 0;
  // The rooms' digest of the last key, and the key.
  uint64_t last_rooms_digest_ = 0;
  uint64_t last_key_ = 0;
  bool have_key_ = false;
};

// Checks `bytes` whole, then sets the parts of `state` that a snapshot holds, the generator and
// `record` from it. Throws std::invalid_argument, saying why, for bytes that are no snapshot,
// one of another format or version, a damaged one (cut short, or whose checksum fails) and one
// that holds a state no game reaches; nothing is changed then.
void read_snapshot(std::string_view bytes, GameState& state, RandomSource& random,
                   SessionRecord& record);

}  // namespace marrowen
