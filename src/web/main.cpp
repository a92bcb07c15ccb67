// marrowen in a browser tab: the page passes its address's options as arguments (?seed=N as
// --seed N, ?nopause as --no-pause, ?color=never as --color=never), and the high scores live in
// a folder kept in the browser's storage, which is the current directory.
#include <cstdio>
#include <memory>

#include "console/file_streams.h"
#include "options/program_options.h"
#include "program/run_program.h"
#include "web/web_calls.h"
#include "web/web_clock.h"
#include "web/web_score_files.h"
#include "web/web_terminal.h"

namespace {

int play(const marrowen::ParsedOptions& parsed) {
  if (parsed.exit) {
    marrowen::FileByteSink out(stdout);  // the page shows both streams in its terminal
    return marrowen::finish_early(*parsed.exit, out);
  }
  marrowen::ProgramOptions options = parsed.options;
  marrowen::WebScoreFiles score_files(marrowen::open_score_storage("/marrowen"));
  options.game.score_files = &score_files;
  const bool colour = options.colour != marrowen::ColourChoice::kNever;
  marrowen::WebClock clock;
  return marrowen::run_game(marrowen::make_web_terminal(colour), clock, options);
}

}  // namespace

int main(int argc, char** argv) {
  const int status = play(marrowen::parse_options(marrowen::arguments_of(argc, argv)));
  // The page learns of the end from here: the runtime's own exit hook is not called when main
  // returns after an asynchronous wait.
  marrowen_game_over(status);
  return status;
}
