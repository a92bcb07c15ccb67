/*
 * Spreads one 64-bit seed over the four state words, then steps that state once for each number
 * drawn from the generator.
 */
#include "console/random.h"

namespace marrowen {

namespace {
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void RandomSource::seed_with(uint64_t seed) {
  uint64_t x = seed;
  // Mixing keeps a seed of 0 from leaving all four words zero, a state next_bits could never get
  // out of.
  for (auto& word : state_) word = splitmix64(x);
}

uint64_t RandomSource::next_bits() {
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

}  // namespace marrowen
