/*
 * Turns the argument list into a ProgramOptions, or into an exit with its text when the arguments
 * ask for help or the version or hold a mistake. parse_options walks the words once, looks each
 * option up in the name table, takes its value and stores it; the first exit stops the walk. Stray
 * words are collected and refused only after it. A result with exit set carries default options,
 * so a caller has to look at exit first.
 */
#include "options/program_options.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace marrowen {

namespace {

// Ends without a newline, because usage_text measures this last line and then puts the default
// beside or under it.
constexpr std::string_view kUsage =
    "Usage: marrowen [--seed N] [--no-pause] [--color=auto|always|never] [--scores FILE]\n"
    "                [--transcript FILE] [--high-scores] [--agent] [--help] [--version]\n"
    "A text adventure for the 80-column terminal: find the CUP OF JUSTICE.\n"
    "\n"
    "  --seed N        seed the random numbers with N (0 to 18446744073709551615)\n"
    "                  instead of the clock\n"
    "  --no-pause      do not wait 1.7 seconds after thefts and spells\n"
    "  --color=WHEN    colour on a terminal: auto (default; none when NO_COLOR is set),\n"
    "                  always, never\n"
    "  --scores FILE   keep the high scores in FILE";
// Here the help names the table a game keeps without --scores.
constexpr std::string_view kUsageAfterScores =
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
    "with TERM=dumb: the output is then plain text that is only ever added to.\n";

enum class Option {
  kSeed,
  kNoPause,
  kColor,
  kScores,
  kTranscript,
  kHighScores,
  kAgent,
  kHelp,
  kVersion
};

// takes_value governs both ways of giving a value: without it --name=VALUE is refused, with it a
// lone --name uses up the next argument.
struct OptionName {
  std::string_view name;
  Option option;
  bool takes_value;
};

// The order has no effect on lookup, but a new name can make a shortened form ambiguous that was
// accepted before.
constexpr OptionName kOptions[] = {
    {"seed", Option::kSeed, true},
    {"no-pause", Option::kNoPause, false},
    {"color", Option::kColor, true},
    {"scores", Option::kScores, true},
    {"transcript", Option::kTranscript, true},
    {"high-scores", Option::kHighScores, false},
    {"agent", Option::kAgent, false},
    {"help", Option::kHelp, false},
    {"version", Option::kVersion, false},
};

// The option `name` names: itself, or the one option it is the beginning of.
const OptionName* find_option(std::string_view name) {
  if (name.empty()) return nullptr;
  const OptionName* found = nullptr;
  for (const OptionName& candidate : kOptions) {
    // A full name wins at once, even over another name it begins. Otherwise se finds seed, while s
    // begins both seed and scores and gives null.
    if (candidate.name == name) return &candidate;
    if (candidate.name.substr(0, name.size()) == name) {
      if (found != nullptr) return nullptr;  // it begins two options' names
      found = &candidate;
    }
  }
  return found;
}

bool parse_seed(const std::string& text, uint64_t& seed) {
  // strtoull skips leading blanks and accepts a sign, wrapping -1 round to the largest value, so
  // the first character has to be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  // strtoull leaves errno alone on success, so it is cleared first; 18446744073709551616 then
  // shows up as a range error. Trailing text, as in 12x, leaves end short of the terminator. On
  // failure seed keeps its value.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  seed = value;
  return true;
}

// The help text, naming the table a game keeps without --scores: beside the option's text, or
// on a line of its own under it when the path is too long for the line.
std::string usage_text(std::string_view default_scores) {
  std::string text(kUsage);
  const std::string in_brackets = "(default " + std::string(default_scores) + ")";
  // The last line is 46 bytes long; a blank and the 22 bytes of (default MARROWEN.TXT) make 69,
  // which fits in 80. A name over 23 bytes goes on its own line, indented by 18 to stand under the
  // descriptions.
  const size_t line_length = text.size() - text.rfind('\n') - 1;
  text += line_length + 1 + in_brackets.size() <= 80 ? " " : "\n                  ";
  text += in_brackets;
  text += '\n';
  text += kUsageAfterScores;
  return text;
}

ParsedOptions usage_error(const std::string& message) {
  ParsedOptions parsed;
  parsed.exit = ProgramExit{
      kExitUsage, {}, "marrowen: " + message + "\nTry 'marrowen --help' for more information.\n"};
  return parsed;
}

ParsedOptions finished(std::string output) {
  ParsedOptions parsed;
  parsed.exit = ProgramExit{0, std::move(output), {}};
  return parsed;
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& arguments,
                            std::string_view default_scores) {
  ProgramOptions options;
  std::vector<std::string> operands;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // Whatever follows -- is an operand, even a word such as --help, and so ends in the unexpected
    // argument error.
    if (word == "--") {
      operands.insert(operands.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      arguments.end());
      break;
    }
    if (word.size() < 2 || word[0] != '-') {
      operands.push_back(word);  // the options after it are still read
      continue;
    }
    if (word[1] != '-') return usage_error("unknown option '" + word + "'");  // no short ones
    const size_t equals = word.find('=');
    // The first two characters are dashes, so equals is at least 2. With no = in the word the
    // count is npos - 2, still huge, and substr stops at the end of the word.
    const OptionName* option = find_option(std::string_view(word).substr(2, equals - 2));
    // find_option gives null for an ambiguous prefix too, so --s and --help=x both get this
    // message.
    if (option == nullptr || (equals != std::string::npos && !option->takes_value)) {
      return usage_error("unknown option '" + word + "'");
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (option->takes_value) {
      if (i + 1 == arguments.size()) return usage_error("option '" + word + "' needs a value");
      // The next argument is taken whatever it looks like: --scores --help names a file called
      // --help. Advancing i keeps the loop from reading it again as an option.
      value = arguments[++i];
    }
    switch (option->option) {
      case Option::kSeed: {
        uint64_t seed = 0;
        if (!parse_seed(value, seed)) {
          return usage_error("invalid value for --seed: '" + value +
                             "' (a whole number from 0 to 18446744073709551615)");
        }
        options.game.seed = seed;
        break;
      }
      case Option::kNoPause:
        options.pauses = false;
        break;
      case Option::kColor:
        if (value == "auto") {
          options.colour = ColourChoice::kAuto;
        } else if (value == "always") {
          options.colour = ColourChoice::kAlways;
        } else if (value == "never") {
          options.colour = ColourChoice::kNever;
        } else {
          return usage_error("invalid value for --color: '" + value + "' (auto, always or never)");
        }
        break;
      case Option::kScores:
        if (value.empty()) return usage_error("--scores needs a file name");
        options.game.scores_path = value;
        // Set even when the name equals the default, which scores_path alone could not show.
        options.scores_named = true;
        break;
      case Option::kTranscript:
        if (value.empty()) return usage_error("--transcript needs a file name");
        options.transcript_path = value;
        break;
      case Option::kHighScores:
        options.high_scores_only = true;
        break;
      case Option::kAgent:
        options.agent = true;
        break;
      case Option::kHelp:
        // A bad option earlier in the line has already returned its error; words after this one
        // are not looked at.
        return finished(usage_text(default_scores));
      case Option::kVersion:
        return finished("marrowen " MARROWEN_VERSION "\n");
    }
  }
  // Checked last, so that foo --help still shows the help.
  if (!operands.empty()) return usage_error("unexpected argument '" + operands.front() + "'");
  return ParsedOptions{std::move(options), std::nullopt};
}

// Starting at 1 skips the program's name and gives an empty list when argc is 0 or 1. The strings
// are copies, independent of argv afterwards.
std::vector<std::string> arguments_of(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace marrowen
