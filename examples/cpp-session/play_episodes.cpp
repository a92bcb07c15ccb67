// Plays episodes of Marrowen in-process through marrowen::Session, the way a program outside the
// game's tree does: each episode is the game of one seed, and each step one of the valid actions
// (QUIT left out), picked by a small generator of its own seeded with the game's seed, so that
// the same arguments always play the same games. Prints one line for each episode, with the
// number of different states it passed through (told apart by their state keys), and the totals.
#include <marrowen/agent/session.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "Usage: play-episodes [--episodes N] [--seed S] [--steps N] [--changes answer|state]\n"
    "Plays N episodes (default 5) of the games of seeds S, S+1, ... (default 1), each step one\n"
    "of the valid actions but QUIT picked at random with the game's seed, and each episode cut\n"
    "short after --steps steps (default 500). The valid actions are those that change the\n"
    "game's answer (--changes answer, the default) or only those that change its state\n"
    "(--changes state). Prints one line for each episode:\n"
    "  seed S: STEPS steps, STATES states, POINTS points, level L, how the episode ended\n"
    "then the totals.\n";

struct Arguments {
  uint64_t episodes = 5;
  uint64_t seed = 1;
  uint64_t steps = 500;
  marrowen::Changes changes = marrowen::Changes::kAnswer;
};

// The generator that picks the actions (a 64-bit linear congruential one: easy to write again
// in any language, so that another program can play the same games).
struct Picker {
  uint64_t state;
  size_t pick(size_t count) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<size_t>((state >> 33) % count);
  }
};

bool parse_number(std::string_view text, uint64_t& out) {
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && rest == end && !text.empty();
}

// Fills `arguments`; returns an exit status when the program should stop (0 after --help).
int parse(int argc, char** argv, Arguments& arguments, bool& stop) {
  stop = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    }
    if (option == "--changes") {
      const std::string_view kind = i + 1 < argc ? argv[i + 1] : "";
      if (kind != "answer" && kind != "state") {
        std::fprintf(stderr, "play-episodes: --changes takes answer or state, not '%s'\n",
                     kind.data());
        return 2;
      }
      arguments.changes = kind == "state" ? marrowen::Changes::kState : marrowen::Changes::kAnswer;
      ++i;
      continue;
    }
    uint64_t* target = option == "--episodes" ? &arguments.episodes
                       : option == "--seed"   ? &arguments.seed
                       : option == "--steps"  ? &arguments.steps
                                              : nullptr;
    if (target == nullptr) {
      std::fprintf(stderr, "play-episodes: unknown option '%s' (--help tells the options)\n",
                   argv[i]);
      return 2;
    }
    if (i + 1 == argc || !parse_number(argv[i + 1], *target)) {
      std::fprintf(stderr, "play-episodes: %s needs a whole number, not '%s'\n", argv[i],
                   i + 1 == argc ? "" : argv[i + 1]);
      return 2;
    }
    ++i;
  }
  if (arguments.episodes == 0) {
    std::fputs("play-episodes: --episodes must be at least 1\n", stderr);
    return 2;
  }
  stop = false;
  return 0;
}

const char* ending(const marrowen::Observation& observation) {
  if (!observation.done) return "cut short";
  if (observation.won) return "won";
  return observation.died ? "died" : "quit";
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  bool stop = false;
  const int status = parse(argc, argv, arguments, stop);
  if (stop) return status;

  try {
    marrowen::Session::Options options;
    options.state_keys = true;  // every state is counted by its key
    marrowen::Session session(options);
    std::vector<std::string_view> actions;
    std::unordered_set<uint64_t> states;
    double points = 0;
    uint64_t wins = 0;
    uint64_t deaths = 0;
    for (uint64_t episode = 0; episode < arguments.episodes; ++episode) {
      const uint64_t seed = arguments.seed + episode;
      Picker picker{seed};
      const marrowen::Observation* observation = &session.reset(seed);
      uint64_t steps = 0;
      states = {observation->state_key};
      while (!observation->done && steps < arguments.steps) {
        session.valid_actions(actions, arguments.changes);
        std::erase(actions, "QUIT");
        observation = &session.step(actions[picker.pick(actions.size())]);
        states.insert(observation->state_key);
        ++steps;
      }
      std::printf("seed %llu: %llu steps, %zu states, %g points, level %g, %s\n",
                  static_cast<unsigned long long>(seed), static_cast<unsigned long long>(steps),
                  states.size(), observation->points, observation->level, ending(*observation));
      points += observation->points;
      wins += observation->won ? 1 : 0;
      deaths += observation->died ? 1 : 0;
    }
    std::printf("episodes %llu, mean points %.1f, wins %llu, deaths %llu (marrowen %s)\n",
                static_cast<unsigned long long>(arguments.episodes),
                points / static_cast<double>(arguments.episodes),
                static_cast<unsigned long long>(wins), static_cast<unsigned long long>(deaths),
                MARROWEN_VERSION);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "play-episodes: %s\n", error.what());
    return 1;
  }
  return 0;
}
