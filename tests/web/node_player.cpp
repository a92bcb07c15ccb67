// The browser build's game under node, for the golden games (tests/golden/replay.py): the core
// the page runs, built by the same toolchain, playing on standard input and output as the native
// program does into a pipe: the plain rows, or with --color=always the ANSI stream over whole
// lines that the Console echoes. Node's own files stand in for the page's storage (NODERAWFS),
// the high-score file's calls are the POSIX ones, which the toolchain runs on node (its flock
// only pretends, which a game alone in a folder of its own never misses), and the clock is the
// core's portable one. A test tool, not part of the site.
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "console/editing_terminal.h"
#include "console/line_source.h"
#include "console/plain_terminal.h"
#include "console/standard_clock.h"
#include "options/program_options.h"
#include "program/run_program.h"
#include "support/platform_score_files.h"

namespace {

class StdoutScreen : public marrowen::TerminalScreen {
 public:
  void write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  marrowen::ParsedOptions parsed = marrowen::parse_options(marrowen::arguments_of(argc, argv));
  if (parsed.exit) {
    marrowen::FileByteSink out(stdout);
    return marrowen::finish_early(*parsed.exit, out);
  }
  marrowen::ProgramOptions& options = parsed.options;
  marrowen::testing::PlatformScoreFiles score_files;
  options.game.score_files = &score_files;
  marrowen::StandardClock clock;
  if (options.high_scores_only) {
    return marrowen::print_high_scores(options, clock,
                                       std::make_unique<marrowen::FileByteSink>(stdout));
  }
  if (options.agent || !options.transcript_path.empty()) {
    std::fputs("marrowen: --agent and --transcript are not played here\n", stderr);
    return marrowen::kExitUsage;
  }
  std::unique_ptr<marrowen::Terminal> terminal;
  if (options.colour == marrowen::ColourChoice::kAlways) {
    terminal = std::make_unique<marrowen::EditingTerminal>(
        std::make_unique<StdoutScreen>(), std::make_unique<marrowen::StreamLineSource>(stdin),
        marrowen::EditingTerminal::Setup{});
  } else {
    terminal = std::make_unique<marrowen::PlainTerminal>(stdin, stdout);
  }
  return marrowen::run_game(std::move(terminal), clock, options);
}
