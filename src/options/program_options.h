// The program's options, read from its arguments the same way on every platform: each front end
// turns its own command line into UTF-8 arguments and hands them here. Reading them says what to
// do and prints nothing: --help, --version and a bad option come back as the exit they ask for,
// with its text, for the caller to write out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/startup.h"

namespace marrowen {

inline constexpr int kExitUsage = 2;

enum class ColourChoice { kAuto, kAlways, kNever };

struct ProgramOptions {
  GameOptions game;
  ColourChoice colour = ColourChoice::kAuto;
  bool pauses = true;
  // Where to add a transcript of the game (the plain text of everything shown); empty for none.
  std::string transcript_path;
  // --high-scores: print the table and exit instead of playing.
  bool high_scores_only = false;
  // --agent: answer JSON requests on standard input instead of playing (agent/agent_loop.h).
  bool agent = false;
  // --scores was given: an agent session keeps high scores only then.
  bool scores_named = false;
};

// The program ends before it plays: `output` goes to standard output, `error` to standard error,
// and the program exits with `status`.
struct ProgramExit {
  int status = 0;
  std::string output;
  std::string error;
};

struct ParsedOptions {
  ProgramOptions options;
  // Set when the arguments end the program: --help and --version (status 0, the text as
  // output), or a bad option named as error with status kExitUsage.
  std::optional<ProgramExit> exit;
};

// Reads the options from `arguments`, the program's name left out. Long options may be
// shortened to any prefix that names one option, and take their value as --name=VALUE or as the
// next argument; "--" ends the options. Every option is read in order up to the first that
// ends the program. `default_scores` is the table that --help names for a game without --scores.
ParsedOptions parse_options(const std::vector<std::string>& arguments,
                            std::string_view default_scores = "MARROWEN.TXT");

// The arguments of a C main after the program's name.
std::vector<std::string> arguments_of(int argc, char** argv);

}  // namespace marrowen
