// marrowen on a POSIX system: the choice of screen back end for the terminal or the pipes, and
// the exit status. This is the only place that knows about argv and exit codes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "console/plain_terminal.h"
#include "options/program_options.h"
#include "posix/ansi_terminal.h"
#include "posix/posix_score_files.h"
#include "posix/system_clock.h"

namespace {

bool terminal_is_usable() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
         std::string_view(term) != "dumb";
}

}  // namespace

int main(int argc, char** argv) {
  using marrowen::ColourChoice;
  marrowen::ProgramOptions options = marrowen::parse_options(argc, argv);
  marrowen::PosixScoreFiles score_files;
  options.game.score_files = &score_files;

  std::unique_ptr<marrowen::Terminal> terminal;
  if (options.colour == ColourChoice::kAlways) {
    terminal = marrowen::make_ansi_terminal(STDIN_FILENO, STDOUT_FILENO, true);
  } else if (terminal_is_usable()) {
    const bool colour = options.colour == ColourChoice::kAuto && !marrowen::no_color_set();
    terminal = marrowen::make_ansi_terminal(STDIN_FILENO, STDOUT_FILENO, colour);
  } else {
    terminal = std::make_unique<marrowen::PlainTerminal>(stdin, stdout);
  }
  marrowen::SystemClock clock;
  return marrowen::run_game(std::move(terminal), clock, options);
}
