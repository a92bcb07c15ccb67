// The valid actions are asked for before every step of a program that plays over them, so they
// must cost no more than a step or two: the target is 200,000 lists a second. Each benchmark
// lists them for one kind of moment, with the caller's vector reused as a session reuses it.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "agent/valid_actions.h"
#include "console/random.h"
#include "game/startup.h"
#include "world/game_state.h"

namespace marrowen {
namespace {

struct Moment {
  GameState state;
  RandomSource random{20260101};

  explicit Moment(int room) {
    load_new_game(state);
    state.current_room = static_cast<float>(room);
    state.described_room = state.current_room;
  }
};

void list_for(benchmark::State& bench, const Moment& moment) {
  std::vector<std::string_view> out;
  out.reserve(kCandidateActionCount);
  for (auto _ : bench) {
    list_valid_actions(moment.state, moment.random, out);
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["actions"] = static_cast<double>(out.size());
  bench.counters["lists/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}

// The courtyard at the start: Merlin, the AXE, four ways out, nothing carried.
void BM_ValidActionsAtTheStart(benchmark::State& bench) { list_for(bench, Moment(1)); }
BENCHMARK(BM_ValidActionsAtTheStart);

// Everything carried but the cup, before the monster of the hallway: every DROP and KILL line
// counts.
void BM_ValidActionsCarryingEverything(benchmark::State& bench) {
  Moment moment(2);
  for (int i = 0; i <= kItemCount; ++i) moment.state.carried[static_cast<size_t>(i)] = 1;
  moment.state.carried[item::kCup] = 0;
  moment.state.carried[item::kCake] = 0;
  moment.state.carried[item::kFish] = 0;
  list_for(bench, moment);
}
BENCHMARK(BM_ValidActionsCarryingEverything);

// On the ocean floor without the diving suit: the guards speak to every line, and each move is
// weighed against what they say to the empty one.
void BM_ValidActionsUnderwater(benchmark::State& bench) { list_for(bench, Moment(80)); }
BENCHMARK(BM_ValidActionsUnderwater);

}  // namespace
}  // namespace marrowen
