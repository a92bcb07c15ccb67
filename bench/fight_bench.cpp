// A fight is an unpaced loop of ticks, each a few random draws, comparisons and additions. These
// benchmarks time the ticks of an ordinary fight (hit roll 0, Sirius with his 210 hit points and
// weapon 19, the AXE) against the bare draws a tick makes, two per tick, so that the cost of a
// tick beyond its draws shows. The target is a tick at most twice the cost of its draws.
#include <benchmark/benchmark.h>

#include "combat/fight.h"
#include "console/console.h"
#include "console/null_terminal.h"
#include "console/random.h"
#include "game/startup.h"
#include "platform/clock.h"
#include "world/game_state.h"

namespace marrowen {
namespace {

class StillClock : public Clock {
 public:
  double seconds_since_midnight() override { return 0; }
  void nap() override {}
  Date today() override { return Date{1, 1, 2000}; }
};

constexpr int kSirius = 45;
constexpr uint64_t kSeed = 20260101;

constexpr long long kTicksPerBatch = 1000;

// The player stands in the hallway with the AXE against Sirius. His hit points are set so high
// that no tick panics: every tick is the plain one of two draws. The foe dies about once in 24000
// ticks, and the fight is then set up again. Each iteration runs a batch of ticks through the
// loop that run_fight uses; the figure reported is per tick.
void BM_FightTicks(benchmark::State& bench) {
  GameState state;
  load_new_game(state);
  NullTerminal terminal;
  StillClock clock;
  RandomSource random(kSeed);
  Console console(terminal, clock, random);
  state.current_room = 2;
  state.rooms[2].monster = kSirius;
  state.foe = kSirius;
  state.carried[item::kAxe] = 1;
  state.hit_points = 1e6f;

  FightState fight = set_up_fight(state, console, item::kAxe);
  long long ticks = 0;
  for (auto _ : bench) {
    long long left = kTicksPerBatch;
    while (left > 0) {
      const long long ran = run_fight_ticks(state, console, fight, left);
      left -= ran;
      if (!fight_goes_on(state, fight)) {
        state.hit_points = 1e6f;
        fight = set_up_fight(state, console, item::kAxe);
      }
    }
    ticks += kTicksPerBatch;
  }
  bench.counters["per_tick"] = benchmark::Counter(
      static_cast<double>(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  bench.counters["blows"] = state.hits_for + state.hits_against;
}
BENCHMARK(BM_FightTicks);

// The two draws of such a tick alone, on the same kind of random source: the player's blow and
// the foe's, each a one-in-(1000 - something) chance.
void BM_TickDraws(benchmark::State& bench) {
  RandomSource random(kSeed);
  float hit_roll = 0;
  float foe_odds_shift = 0;
  benchmark::DoNotOptimize(hit_roll);
  benchmark::DoNotOptimize(foe_odds_shift);
  long long ticks = 0;
  for (auto _ : bench) {
    for (long long i = 0; i < kTicksPerBatch; ++i) {
      benchmark::DoNotOptimize(one_in(random, 1000 - static_cast<double>(hit_roll)));
      benchmark::DoNotOptimize(one_in(random, 1000 - static_cast<double>(foe_odds_shift)));
    }
    ticks += kTicksPerBatch;
  }
  bench.counters["per_tick"] = benchmark::Counter(
      static_cast<double>(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickDraws);

}  // namespace
}  // namespace marrowen
