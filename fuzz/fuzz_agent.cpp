// The agent interface from fuzz data, in two ways chosen by the first byte's lowest bit:
//
//   0  the bytes after the first are request lines for the --agent JSON loop (at most 64 of them);
//   1  a restore of a good snapshot with bytes of it changed, then steps from the state it gives:
//        byte 1      which of the good snapshots (taken at start-up along a few games)
//        byte 2      how many changes (at most 16); bit 7 set: the checksum is made right again
//                    after them, so that the changed fields reach the checks behind it
//        3 bytes     each change: its place (two bytes, little-endian, taken modulo the size)
//                    and the byte put there
//        then        each byte one step: the candidate action it names (at most 12 steps)
//
// Every restore the session accepts must give a state whose own snapshot is the bytes restored,
// and every step from it must end within kMostStepSeconds with at most kMostStepBytes of text:
// no state a snapshot can hold makes a step hang or run away. The state key that the session
// keeps up from step to step must be the one a fresh session works out for the same state.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "agent/agent_loop.h"
#include "agent/checksum.h"
#include "agent/session.h"
#include "agent/valid_actions.h"

namespace {

using marrowen::Session;

// Well inside the fuzzer's one second a run, under the sanitizers: a fight cut short at its
// most ticks takes some tens of milliseconds here.
constexpr double kMostStepSeconds = 0.25;
constexpr size_t kMostStepBytes = size_t{4} << 20;

class StringSource : public marrowen::ByteSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  size_t read(char* buffer, size_t size) override {
    const size_t n = std::min(size, text_.size());
    std::copy_n(text_.data(), n, buffer);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
};

// Keeps only the size of what is written.
class CountingSink : public marrowen::ByteSink {
 public:
  void write(std::string_view bytes) override { written += bytes.size(); }
  size_t written = 0;
};

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_agent: %s %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The good snapshots: moments of a few games, developer mode's among them.
const std::vector<std::string>& good_snapshots() {
  static const std::vector<std::string> snapshots = [] {
    std::vector<std::string> all;
    struct Game {
      uint64_t seed;
      const char* name;
      std::vector<const char*> lines;
    };
    const Game games[] = {
        {1, "Ann", {"GET", "N", "KILL 9", "N", "E", "W", "S", "S"}},
        {2, "WABEK472", {"72", "OBJ", "GOTO 115", "KILL 22", "L", "RECITE GREEN", "GOTO 020", "L"}},
        {3, "WABEK472", {"72", "OBJ", "RECITE BLUE", "CREATE 51", "KILL 30", "U", "GOTO 025"}},
        {4, "Bob", {"QUIT", "L"}},
    };
    for (const Game& game : games) {
      Session session;
      session.reset(game.seed, game.name);
      all.push_back(session.snapshot());
      for (const char* line : game.lines) {
        if (session.done()) break;
        session.step(line);
        all.push_back(session.snapshot());
      }
    }
    return all;
  }();
  return snapshots;
}

void run_requests(std::string_view data) {
  size_t lines = 0;
  size_t end = 0;
  while (end < data.size() && lines < 64) {
    end = data.find('\n', end);
    end = end == std::string_view::npos ? data.size() : end + 1;
    ++lines;
  }
  StringSource in(data.substr(0, end));
  CountingSink out;
  Session::Options options;
  if (marrowen::run_agent_loop(in, out, options) != 0) fail("the loop failed");
  if (out.written > (lines + 1) * kMostStepBytes) fail("the answers ran away");
}

void run_restore_and_steps(std::string_view data) {
  if (data.size() < 2) return;
  const std::vector<std::string>& goods = good_snapshots();
  std::string bytes = goods[static_cast<uint8_t>(data[0]) % goods.size()];
  const auto changes = static_cast<uint8_t>(data[1]);
  data.remove_prefix(2);
  for (int i = 0; i < (changes & 15) && data.size() >= 3; ++i) {
    const size_t at =
        (static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8) % bytes.size();
    bytes[at] = data[2];
    data.remove_prefix(3);
  }
  if ((changes & 0x80) != 0 && bytes.size() >= 4) {
    const uint32_t crc = marrowen::crc32c(std::string_view(bytes).substr(0, bytes.size() - 4));
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
  }

  Session::Options keyed;
  keyed.state_keys = true;
  Session session(keyed);
  try {
    session.restore(bytes);
  } catch (const std::invalid_argument&) {
    return;  // refused, as most changed bytes are
  }
  if (session.snapshot() != bytes) fail("a restored state does not give the snapshot restored");

  const auto& candidates = marrowen::candidate_actions();
  for (size_t i = 0; i < data.size() && i < 12 && !session.done(); ++i) {
    const std::string_view action = candidates[static_cast<uint8_t>(data[i]) % candidates.size()];
    const auto start = std::chrono::steady_clock::now();
    const marrowen::Observation& o = session.step(action);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > kMostStepSeconds) fail("a step ran too long:", action);
    if (o.text.size() > kMostStepBytes) fail("a step wrote too much:", action);
    // The state a step leaves is one that a restore takes again.
    Session again;
    try {
      again.restore(session.snapshot());
    } catch (const std::invalid_argument& error) {
      fail("a step left a state that a restore refuses:", error.what());
    }
    // The key kept up step by step is the one worked out afresh.
    if (o.state_key != again.state_key()) fail("a step left a stale state key:", action);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    run_requests(rest);
  } else {
    run_restore_and_steps(rest);
  }
  return 0;
}
