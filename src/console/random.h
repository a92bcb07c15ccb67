// The game's one source of random numbers. value() is uniform in [0, 1) and never reaches 1: it
// takes the top 53 bits of a 64-bit generator (xoshiro256**), so every double it gives is exact.
// Tests can script the values; the scripted values are served first, then the generator goes on.
// There is no virtual call per draw: a fight makes millions of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace marrowen {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 0) { seed_with(seed); }

  void seed_with(uint64_t seed);

  // A fresh uniform value r with 0 <= r < 1.
  double value() {
    if (next_scripted_ < scripted_.size()) return scripted_[next_scripted_++];
    return static_cast<double>(next_bits() >> 11) * 0x1.0p-53;
  }

  // Values to hand out before the generator's own, in order (tests only).
  void script(std::vector<double> values) {
    scripted_ = std::move(values);
    next_scripted_ = 0;
  }
  std::size_t scripted_left() const { return scripted_.size() - next_scripted_; }

  // The generator's four words, for a snapshot of a game; scripted values are not part of it.
  using State = std::array<uint64_t, 4>;
  State generator_state() const { return {state_[0], state_[1], state_[2], state_[3]}; }
  void set_generator_state(const State& state) {
    for (std::size_t i = 0; i < state.size(); ++i) state_[i] = state[i];
  }

 private:
  uint64_t next_bits();

  uint64_t state_[4] = {};
  std::vector<double> scripted_;
  std::size_t next_scripted_ = 0;
};

// draw(N): the integer part of N x r for a fresh r. A one-in-N chance happens exactly when
// draw(N) equals 1, so it never happens for N <= 1.
inline double draw(RandomSource& random, double n) {
  const double x = n * random.value();
  // floor without the library call; x is far inside the range of long long for every N used.
  const auto t = static_cast<double>(static_cast<long long>(x));
  return t > x ? t - 1 : t;
}

inline bool one_in(RandomSource& random, double n) { return draw(random, n) == 1; }

}  // namespace marrowen
