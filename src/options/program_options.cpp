/*
 * Turns a command line into settings and carries out the two jobs a front end can then ask for:
 * playing a game or printing the score table. Parsing either returns a complete set of options or
 * ends the process, so callers never see a half-read command line. It fills in only what the
 * arguments say; the score file system and the hooks must be added by the front end before the
 * options are passed on. Both jobs report their outcome as an exit status instead of exiting
 * themselves.
 */
#include "options/program_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "console/plain_terminal.h"
#include "console/random.h"
#include "endgame/high_scores.h"
#include "world/world_reader.h"

namespace marrowen {

namespace {

// The default file name and the seed range are written out here by hand, so they must change
// together with GameOptions and parse_seed.
void print_usage(std::FILE* out) {
  std::fputs(
      "Usage: marrowen [--seed N] [--no-pause] [--color=auto|always|never] [--scores FILE]\n"
      "                [--transcript FILE] [--high-scores] [--agent] [--help] [--version]\n"
      "A text adventure for the 80-column terminal: find the CUP OF JUSTICE.\n"
      "\n"
      "  --seed N        seed the random numbers with N (0 to 18446744073709551615)\n"
      "                  instead of the clock\n"
      "  --no-pause      do not wait 1.7 seconds after thefts and spells\n"
      "  --color=WHEN    colour on a terminal: auto (default; none when NO_COLOR is set),\n"
      "                  always, never\n"
      "  --scores FILE   keep the high scores in FILE (default MARROWEN.TXT)\n"
      "  --transcript FILE\n"
      "                  append to FILE the plain text of everything shown, typed lines too\n"
      "  --high-scores   print the high-score table (of --scores FILE) and exit\n"
      "  --agent         play for a program: JSON requests on standard input, one per\n"
      "                  line, answered one per line (high scores only with --scores)\n"
      "  --help          show this help and exit\n"
      "  --version       show the version and exit\n"
      "\n"
      "Keys: Backspace or Left deletes, Escape clears the line, Up and Down bring back\n"
      "earlier lines, Ctrl-D on an empty line ends the game. With a screen reader, play\n"
      "with TERM=dumb: the output is then plain text that is only ever added to.\n",
      out);
}

bool parse_seed(const char* text, uint64_t& seed) {
  // strtoull would skip leading blanks and accept a sign, turning "-1" into 18446744073709551615,
  // so the first character must be a digit.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // 18446744073709551616 sets errno to ERANGE, and "12x" leaves end at the x; both are refused and
  // `seed` keeps its old value.
  if (errno != 0 || end == text || *end != '\0') return false;
  seed = value;
  return true;
}

// Being noreturn, it lets the cases below call it without a break and use their values afterwards
// as checked.
[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "marrowen: %s\nTry 'marrowen --help' for more information.\n",
               message.c_str());
  std::exit(kExitUsage);
}

}  // namespace

ProgramOptions parse_options(int argc, char** argv) {
  // The values start at 1 and stay far below the character codes ':' and '?', which getopt_long
  // returns for errors.
  enum { kSeed = 1, kNoPause, kColor, kScores, kTranscript, kHighScores, kAgent, kHelp, kVersion };
  static const option kLongOptions[] = {
      {"seed", required_argument, nullptr, kSeed},
      {"no-pause", no_argument, nullptr, kNoPause},
      {"color", required_argument, nullptr, kColor},
      {"scores", required_argument, nullptr, kScores},
      {"transcript", required_argument, nullptr, kTranscript},
      {"high-scores", no_argument, nullptr, kHighScores},
      {"agent", no_argument, nullptr, kAgent},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  ProgramOptions options;
  // Silences getopt's own messages, so that errors appear only in the wording of usage_error. The
  // leading ':' in the option string makes a missing value come back as ':' instead of '?'; with
  // no letters after it, a short option such as -x ends in the default case.
  opterr = 0;
  for (;;) {
    // Saved before the call, because getopt_long moves optind past what it reads.
    const int previous = optind;
    const int choice = getopt_long(argc, argv, ":", kLongOptions, nullptr);
    if (choice == -1) break;
    const char* word = previous < argc ? argv[previous] : "";
    switch (choice) {
      case kSeed: {
        uint64_t seed = 0;
        if (!parse_seed(optarg, seed)) {
          usage_error(std::string("invalid value for --seed: '") + optarg +
                      "' (a whole number from 0 to 18446744073709551615)");
        }
        options.game.seed = seed;
        break;
      }
      case kNoPause:
        options.pauses = false;
        break;
      case kColor: {
        const std::string_view value = optarg;
        if (value == "auto") {
          options.colour = ColourChoice::kAuto;
        } else if (value == "always") {
          options.colour = ColourChoice::kAlways;
        } else if (value == "never") {
          options.colour = ColourChoice::kNever;
        } else {
          usage_error(std::string("invalid value for --color: '") + optarg +
                      "' (auto, always or never)");
        }
        break;
      }
      case kScores:
        // An empty value, as in "--scores=", still counts as a value for getopt_long, so it has to
        // be refused here.
        if (*optarg == '\0') usage_error("--scores needs a file name");
        options.game.scores_path = optarg;
        // The path alone cannot show this, since the player may name the default file.
        options.scores_named = true;
        break;
      case kTranscript:
        if (*optarg == '\0') usage_error("--transcript needs a file name");
        options.transcript_path = optarg;
        break;
      case kHighScores:
        options.high_scores_only = true;
        break;
      case kAgent:
        options.agent = true;
        break;
      case kHelp:
        print_usage(stdout);
        // Exits as soon as the option is reached: a bad option before --help is still an error,
        // one after it is never looked at.
        std::exit(0);
      case kVersion:
        std::puts("marrowen " MARROWEN_VERSION);
        std::exit(0);
      case ':':
        usage_error(std::string("option '") + word + "' needs a value");
      default:
        usage_error(std::string("unknown option '") + word + "'");
    }
  }
  // getopt_long moves plain words behind the options, so "marrowen foo --seed 5" reads the seed
  // first and then stops here at foo.
  if (optind < argc) usage_error(std::string("unexpected argument '") + argv[optind] + "'");
  return options;
}

bool no_color_set() {
  const char* value = std::getenv("NO_COLOR");
  // NO_COLOR=0 counts as set; only the presence of text matters, not its meaning.
  return value != nullptr && *value != '\0';
}

// Owns the terminal, so an exception not caught here still destroys it on the way out; the clock
// is only borrowed and must outlive the call.
int run_game(std::unique_ptr<Terminal> terminal, Clock& clock, const ProgramOptions& options) {
  RandomSource random;
  Console console(*terminal, clock, random);
  console.set_pauses(options.pauses);
  console.set_front_end_hooks(options.hooks);
  int status = 0;
  try {
    status = start_game(console, options.game);
  } catch (const WorldDataError& error) {
    terminal.reset();
    std::fprintf(stderr, "marrowen: the world data cannot be read: %s\n", error.what());
    return 1;
  }
  terminal.reset();  // restores the terminal and writes out the last rows
  return status;
}

int print_high_scores(const ProgramOptions& options, Clock& clock) {
  // The pointer is null by default and parse_options never sets it.
  if (options.game.score_files == nullptr) {
    std::fputs("marrowen: this program keeps no high-score file\n", stderr);
    return 1;
  }
  std::optional<std::string> failure;
  const HighScoreTable table =
      read_high_scores(*options.game.score_files, options.game.scores_path, failure);
  // A missing file is no failure: the table then holds the default entries.
  if (failure) {
    std::fprintf(stderr, "marrowen: the high scores cannot be read from '%s': %s\n",
                 options.game.scores_path.c_str(), failure->c_str());
    return 1;
  }
  {
    // The inner block destroys the screen before stdout is checked, so whatever it writes on
    // closing is covered too.
    PlainTerminal screen(stdin, stdout);  // the rows as plain mode writes them
    RandomSource random;
    Console console(screen, clock, random);
    print_high_score_table(table, console);
  }
  // ferror catches a write that failed earlier, which a later successful flush would hide; fflush
  // catches one that fails only now, such as buffered rows meeting a full disk.
  return std::ferror(stdout) != 0 || std::fflush(stdout) != 0 ? 1 : 0;
}

}  // namespace marrowen
