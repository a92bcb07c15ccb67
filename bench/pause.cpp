// The game's 1.7-second pause on the real clock, measured: wall time, and the processor time
// (user and system, from getrusage) that the process spends while it waits. A pause that sleeps
// in short steps costs a tiny fraction of the wait; one that spins costs all of it.
//
//   pause [COUNT]   runs COUNT pauses (default 1) and prints one line of figures per pause:
//                   wall_ms cpu_ms cpu_percent
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/null_terminal.h"
#include "console/random.h"
#include "posix/system_clock.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1;
  marrowen::NullTerminal terminal;
  marrowen::SystemClock clock;
  marrowen::RandomSource random(1);
  marrowen::Console console(terminal, clock, random);
  for (int i = 0; i < count; ++i) {
    const double cpu_before = cpu_seconds();
    const auto wall_before = std::chrono::steady_clock::now();
    console.pause();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double cpu = cpu_seconds() - cpu_before;
    std::printf("%.1f %.3f %.4f\n", wall * 1e3, cpu * 1e3, 100 * cpu / wall);
  }
  return 0;
}
