// marrowen on a POSIX system: the choice of screen back end for the terminal or the pipes, and
// the exit status. This is the only place that knows about argv and exit codes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/agent_loop.h"
#include "console/line_source.h"
#include "console/plain_terminal.h"
#include "console/transcript_terminal.h"
#include "options/program_options.h"
#include "posix/ansi_terminal.h"
#include "posix/fd_stream.h"
#include "posix/games_group.h"
#include "posix/system_clock.h"
#include "posix/tty_line_input.h"
#include "posix/tty_session.h"

namespace {

bool terminal_is_usable() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
         std::string_view(term) != "dumb";
}

}  // namespace

int main(int argc, char** argv) {
  // An installed game's group is held only around the shared table's calls, from the start.
  if (const std::optional<std::string> failure = marrowen::set_games_group_aside()) {
    std::fprintf(stderr, "marrowen: %s\n", failure->c_str());
    return 1;
  }
  using marrowen::ColourChoice;
  marrowen::ProgramOptions options = marrowen::parse_options(argc, argv);
  // Whatever the input is, a signal during the end sequence lets the result be entered first.
  marrowen::TtySession::handle_ending_signals(STDIN_FILENO);
  marrowen::ScoreFileChoice scores = marrowen::choose_score_files(
      !options.scores_named && !options.agent, marrowen::TtySession::ending_signal_held);
  if (scores.failure) {
    std::fprintf(stderr, "marrowen: %s\n", scores.failure->c_str());
    return 1;
  }
  if (!scores.path.empty()) options.game.scores_path = scores.path;
  options.game.score_files = scores.files.get();
  if (options.high_scores_only) {
    marrowen::SystemClock clock;
    return marrowen::print_high_scores(options, clock);
  }
  if (options.agent) {
    marrowen::FdByteSource in(STDIN_FILENO);
    marrowen::FdByteSink out(STDOUT_FILENO, false);
    marrowen::SystemClock clock;
    return marrowen::run_agent(in, out, options, clock);
  }

  // Opened before the screen is taken over, so that a bad name is said on a normal terminal.
  int transcript_fd = -1;
  if (!options.transcript_path.empty()) {
    transcript_fd =
        open(options.transcript_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (transcript_fd < 0) {
      std::fprintf(stderr, "marrowen: cannot open the transcript '%s': %s\n",
                   options.transcript_path.c_str(), std::strerror(errno));
      return marrowen::kExitUsage;
    }
  }

  std::unique_ptr<marrowen::Terminal> terminal;
  if (options.colour == ColourChoice::kAlways) {
    terminal = marrowen::make_ansi_terminal(STDIN_FILENO, STDOUT_FILENO, true);
  } else if (terminal_is_usable()) {
    const bool colour = options.colour == ColourChoice::kAuto && !marrowen::no_color_set();
    terminal = marrowen::make_ansi_terminal(STDIN_FILENO, STDOUT_FILENO, colour);
    options.hooks.window_warning = [] {
      return marrowen::window_warning(STDOUT_FILENO).value_or(std::string());
    };
  } else {
    // A player typing on a terminal sees each line once, however the output goes.
    if (isatty(STDIN_FILENO)) {
      marrowen::TtyPlainStreams streams =
          marrowen::make_tty_plain_streams(STDIN_FILENO, STDOUT_FILENO);
      terminal = std::make_unique<marrowen::PlainTerminal>(std::move(streams.input),
                                                           std::move(streams.output));
    } else {
      // Standard input is read in blocks, so that the back end knows when a line is already
      // there and writes its output out only before a read that waits.
      terminal = std::make_unique<marrowen::PlainTerminal>(
          std::make_unique<marrowen::BufferedLineSource>(
              std::make_unique<marrowen::FdByteSource>(STDIN_FILENO)),
          std::make_unique<marrowen::FdByteSink>(STDOUT_FILENO, false));
    }
  }
  if (transcript_fd >= 0) {
    terminal = std::make_unique<marrowen::TranscriptTerminal>(
        std::move(terminal), std::make_unique<marrowen::FdByteSink>(transcript_fd, true));
  }
  // A signal that asks the program to end once the end sequence has begun still enters the
  // result.
  options.hooks.end_sequence_begins = marrowen::TtySession::end_sequence_begins;
  marrowen::SystemClock clock;
  const int status = marrowen::run_game(std::move(terminal), clock, options);
  marrowen::TtySession::end_by_held_signal();
  return status;
}
