// marrowen in a browser tab: the page passes its address's options as arguments (?seed=N as
// --seed N, ?nopause as --no-pause, ?color=never as --color=never), and the high scores live in
// a folder kept in the browser's storage, which is the current directory.
#include <memory>

#include "options/program_options.h"
#include "web/web_calls.h"
#include "web/web_clock.h"
#include "web/web_score_files.h"
#include "web/web_terminal.h"

int main(int argc, char** argv) {
  marrowen::ProgramOptions options = marrowen::parse_options(argc, argv);
  marrowen::WebScoreFiles score_files(marrowen::open_score_storage("/marrowen"));
  options.game.score_files = &score_files;
  const bool colour = options.colour != marrowen::ColourChoice::kNever;
  marrowen::WebClock clock;
  const int status = marrowen::run_game(marrowen::make_web_terminal(colour), clock, options);
  // The page learns of the end from here: the runtime's own exit hook is not called when main
  // returns after an asynchronous wait.
  marrowen_game_over(status);
  return status;
}
