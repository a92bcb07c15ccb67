// The program's options and the game's run, the same for every front end: each front end turns
// its own command line into UTF-8 arguments, picks a screen back end and a clock, and hands them
// here. Only front ends include this.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "game/startup.h"
#include "platform/clock.h"
#include "platform/terminal.h"

namespace marrowen {

inline constexpr int kExitUsage = 2;

enum class ColourChoice { kAuto, kAlways, kNever };

struct ProgramOptions {
  GameOptions game;
  ColourChoice colour = ColourChoice::kAuto;
  bool pauses = true;
  // Where to add a transcript of the game (the plain text of everything shown); empty for none.
  std::string transcript_path;
  FrontEndHooks hooks;
  // --high-scores: print the table and exit instead of playing.
  bool high_scores_only = false;
  // --agent: answer JSON requests on standard input instead of playing (agent/agent_loop.h).
  bool agent = false;
  // --scores was given: an agent session keeps high scores only then.
  bool scores_named = false;
};

// Reads the options from UTF-8 arguments. --help and --version print to standard output and
// exit with 0; a bad option is named on standard error and exits with kExitUsage.
ProgramOptions parse_options(int argc, char** argv);

// NO_COLOR set and not empty.
bool no_color_set();

// Plays one game on `terminal` and returns the exit status; the terminal is closed (restored,
// its last rows written out) before anything is said on standard error.
int run_game(std::unique_ptr<Terminal> terminal, Clock& clock, const ProgramOptions& options);

// --high-scores: prints the table of the high-score file (the 20 default entries when there is
// none) to standard output as plain rows; returns the exit status (1 when a file that is there
// cannot be read).
int print_high_scores(const ProgramOptions& options, Clock& clock);

}  // namespace marrowen
