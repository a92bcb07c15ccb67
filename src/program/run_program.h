// The program, the same on every platform: the options read, then --help or --version, the
// high-score table (--high-scores), a session for programs (--agent) or a game on the terminal,
// and the exit status. A front end's main hands its arguments and its platform's parts here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agent/agent_loop.h"
#include "console/console.h"
#include "options/program_options.h"
#include "platform/clock.h"
#include "console/terminal.h"
#include "program/front_end.h"

namespace marrowen {

// Runs the program with `arguments` (UTF-8, the program's name left out) and returns its exit
// status.
int run_program(const std::vector<std::string>& arguments, FrontEnd& front_end);

// Plays one game on `terminal` and returns the exit status; the terminal is closed (restored,
// its last rows written out) before anything is said on standard error. Output that cannot be
// written ends the game as the end of the input does and the program with kExitOutputFailed.
int run_game(std::unique_ptr<Terminal> terminal, Clock& clock, const ProgramOptions& options,
             FrontEndHooks hooks = {});

// --high-scores: writes the table of the high-score file (the 20 default entries when there is
// none) to `out` as plain rows; returns the exit status (1 when a file that is there cannot be
// read, or the table cannot be written).
int print_high_scores(const ProgramOptions& options, Clock& clock, std::unique_ptr<ByteSink> out);

// Writes `exit`'s texts and returns its status (kExitOutputFailed when its output could not be
// written).
int finish_early(const ProgramExit& exit, ByteSink& out);

}  // namespace marrowen
