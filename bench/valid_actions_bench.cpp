// The valid actions are asked for before every step of a program that plays over them, so they
// must cost no more than a step or two: the target is 200,000 lists a second. Each benchmark
// lists them for one kind of moment, with the caller's vector reused as a session reuses it.
#include <benchmark/benchmark.h>

#include <array>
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

// The list, as a session hands it out, or (`as_mask`) the mask, as the Python envs fill it.
void list_for(benchmark::State& bench, const Moment& moment, bool as_mask = false) {
  std::vector<std::string_view> out;
  out.reserve(kCandidateActionCount);
  std::array<bool, kCandidateActionCount> mask{};
  for (auto _ : bench) {
    if (as_mask) {
      mark_valid_actions(moment.state, moment.random, mask);
      benchmark::DoNotOptimize(mask.data());
    } else {
      list_valid_actions(moment.state, moment.random, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  list_valid_actions(moment.state, moment.random, out);
  bench.counters["actions"] = static_cast<double>(out.size());
  bench.counters["lists/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}

// The courtyard at the start: Merlin, the AXE, four ways out, nothing carried.
Moment at_the_start() { return Moment(1); }

// Everything carried but the cup, before the monster of the hallway: every DROP and KILL line
// counts.
Moment carrying_everything() {
  Moment moment(2);
  for (int i = 0; i <= kItemCount; ++i) moment.state.carried[static_cast<size_t>(i)] = 1;
  moment.state.carried[item::kCup] = 0;
  moment.state.carried[item::kCake] = 0;
  moment.state.carried[item::kFish] = 0;
  return moment;
}

// On the ocean floor without the diving suit: the guards speak to every line, and each move is
// weighed against what they say to the empty one.
Moment underwater() { return Moment(80); }

void BM_ValidActionsAtTheStart(benchmark::State& bench) { list_for(bench, at_the_start()); }
BENCHMARK(BM_ValidActionsAtTheStart);
void BM_ValidActionsCarryingEverything(benchmark::State& bench) {
  list_for(bench, carrying_everything());
}
BENCHMARK(BM_ValidActionsCarryingEverything);
void BM_ValidActionsUnderwater(benchmark::State& bench) { list_for(bench, underwater()); }
BENCHMARK(BM_ValidActionsUnderwater);

void BM_ValidActionsMaskAtTheStart(benchmark::State& bench) {
  list_for(bench, at_the_start(), true);
}
BENCHMARK(BM_ValidActionsMaskAtTheStart);
void BM_ValidActionsMaskCarryingEverything(benchmark::State& bench) {
  list_for(bench, carrying_everything(), true);
}
BENCHMARK(BM_ValidActionsMaskCarryingEverything);
void BM_ValidActionsMaskUnderwater(benchmark::State& bench) { list_for(bench, underwater(), true); }
BENCHMARK(BM_ValidActionsMaskUnderwater);

}  // namespace
}  // namespace marrowen
