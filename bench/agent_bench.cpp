// The agent session's figures, each measured over a second or so of work:
//
//   agent_bench step SCRIPT        steps a second through Session::step, the lines of SCRIPT
//                                  (bench/make_script.py: its first three lines answer the
//                                  title screens), a new game whenever one ends or the script
//                                  runs out
//   agent_bench snapshot SCRIPT    microseconds per snapshot and per restore, taken along the
//                                  same game
//
// Each prints one line: the figure's name and its value.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "agent/session.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Script {
  std::string name = "Bench", scrolling = "Y";
  std::vector<std::string> lines;
};

Script read_script(const char* path) {
  std::ifstream in(path);
  Script script;
  std::string line;
  std::getline(in, line);
  std::getline(in, script.name);
  std::getline(in, script.scrolling);
  while (std::getline(in, line)) script.lines.push_back(line);
  if (script.lines.empty()) {
    std::fprintf(stderr, "agent_bench: no command lines in %s\n", path);
    std::exit(2);
  }
  return script;
}

// Runs `work(line)` along the script's lines until `seconds` have passed; returns the calls
// made and the seconds taken.
template <class Work>
std::pair<long, double> along_the_script(marrowen::Session& session, const Script& script,
                                         double seconds, Work&& work) {
  uint64_t seed = 1998;
  session.reset(seed, script.name, script.scrolling);
  long calls = 0;
  size_t next = 0;
  const Clock::time_point start = Clock::now();
  for (;;) {
    for (int i = 0; i < 1000; ++i) {
      if (session.done() || next == script.lines.size()) {
        session.reset(++seed, script.name, script.scrolling);
        next = 0;
      }
      work(script.lines[next++]);
      ++calls;
    }
    const double taken = seconds_since(start);
    if (taken >= seconds) return {calls, taken};
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: agent_bench step|snapshot SCRIPT\n", stderr);
    return 2;
  }
  const std::string_view what = argv[1];
  const Script script = read_script(argv[2]);
  marrowen::Session session;
  if (what == "step") {
    // The resets that a game's end or the script's end needs are counted in the time.
    const auto [steps, taken] = along_the_script(
        session, script, 1.0, [&](const std::string& line) { session.step(line); });
    std::printf("steps_per_second %.0f\n", steps / taken);
  } else if (what == "snapshot") {
    std::string bytes;
    double snapshot_time = 0, restore_time = 0;
    long count = 0;
    along_the_script(session, script, 1.0, [&](const std::string& line) {
      session.step(line);
      if (session.done()) return;
      Clock::time_point start = Clock::now();
      for (int i = 0; i < 16; ++i) session.snapshot(bytes);
      snapshot_time += seconds_since(start);
      start = Clock::now();
      for (int i = 0; i < 16; ++i) session.restore(bytes);
      restore_time += seconds_since(start);
      count += 16;
    });
    std::printf("snapshot_us %.3f\nrestore_us %.3f\nsnapshot_bytes %zu\n",
                snapshot_time / count * 1e6, restore_time / count * 1e6, bytes.size());
  } else {
    std::fprintf(stderr, "agent_bench: unknown figure '%s'\n", argv[1]);
    return 2;
  }
  return 0;
}
