/*
 * Takes one run of the program from its arguments to an exit status. run_program parses the
 * options, settles the score files before the paths part, and then goes on to the high-score
 * table, the agent loop or run_game, fetching streams or a terminal from the front end only at
 * that point. Output errors are not looked for at each write: a path that runs to its end asks its
 * sink or terminal for a failure once, and a failure found there replaces the path's own status.
 */
#include "program/run_program.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "agent/agent_loop.h"
#include "console/plain_terminal.h"
#include "console/random.h"
#include "console/transcript_terminal.h"
#include "endgame/high_scores.h"
#include "world/world_reader.h"

namespace marrowen {

namespace {

void say_on_standard_error(const std::string& message) {
  std::fputs(("marrowen: " + message + "\n").c_str(), stderr);
  std::fflush(stderr);
}

int output_failed(const std::string& reason) {
  say_on_standard_error("cannot write the output: " + reason);
  return kExitOutputFailed;
}

// Standard input for a screen that never reads it.
class NoInput : public LineInput {
 public:
  std::optional<std::string> read_line(size_t) override { return std::nullopt; }
};

}  // namespace

// The error text goes out before the output, and either may be empty. `exit.status` stands only if
// the output was taken: a status of 0 with a failed sink becomes kExitOutputFailed.
int finish_early(const ProgramExit& exit, ByteSink& out) {
  if (!exit.error.empty()) {
    std::fputs(exit.error.c_str(), stderr);
    std::fflush(stderr);
  }
  if (!exit.output.empty()) {
    out.write(exit.output);
    if (const Failure failure = out.failure()) return output_failed(*failure);
  }
  return exit.status;
}

int run_game(std::unique_ptr<Terminal> terminal, Clock& clock, const ProgramOptions& options,
             FrontEndHooks hooks) {
  RandomSource random;
  Console console(*terminal, clock, random);
  console.set_pauses(options.pauses);
  console.set_front_end_hooks(std::move(hooks));
  int status = 0;
  try {
    status = start_game(console, options.game);
  } catch (const WorldDataError& error) {
    terminal.reset();
    say_on_standard_error(std::string("the world data cannot be read: ") + error.what());
    return 1;
  }
  // The flush comes first so that a failure in rows still held back is seen, and the failure is
  // copied before the reset, which leaves `terminal` null. `console` was built on that terminal
  // and must not be used afterwards.
  terminal->flush();
  const Failure failure = terminal->failure();
  terminal.reset();  // restores the terminal and writes out the last rows
  return failure ? output_failed(*failure) : status;
}

int print_high_scores(const ProgramOptions& options, Clock& clock, std::unique_ptr<ByteSink> out) {
  if (options.game.score_files == nullptr) {
    say_on_standard_error("this program keeps no high-score file");
    return 1;
  }
  std::optional<std::string> failure;
  const HighScoreTable table =
      read_high_scores(*options.game.score_files, options.game.scores_path, failure);
  if (failure) {
    say_on_standard_error("the high scores cannot be read from '" + options.game.scores_path +
                          "': " + *failure);
    return 1;
  }
  PlainTerminal screen(std::make_unique<NoInput>(), std::move(out));  // the rows of plain mode
  {
    // This block ends the console before finish(), and finish() comes before failure(), so that an
    // error in the last rows still changes the status.
    RandomSource random;
    Console console(screen, clock, random);
    print_high_score_table(table, console);
  }
  screen.finish();
  if (const Failure written = screen.failure()) return output_failed(*written);
  return 0;
}

int run_program(const std::vector<std::string>& arguments, FrontEnd& front_end) {
  ParsedOptions parsed = parse_options(arguments, front_end.default_scores_path());
  // The sink is a temporary that lives until finish_early has returned.
  if (parsed.exit) return finish_early(*parsed.exit, *front_end.standard_output());
  ProgramOptions& options = parsed.options;
  // Asked before the paths part, so a failure here stops --high-scores and --agent as well as a
  // game.
  const FrontEnd::ScoreFiles scores = front_end.score_files(options);
  if (scores.failure) {
    say_on_standard_error(*scores.failure);
    return 1;
  }
  options.game.score_files = scores.files;
  if (!scores.path.empty()) options.game.scores_path = scores.path;
  if (options.high_scores_only) {
    return print_high_scores(options, front_end.clock(), front_end.standard_output());
  }
  if (options.agent) {
    const std::unique_ptr<ByteSource> in = front_end.standard_input();
    const std::unique_ptr<ByteSink> out = front_end.standard_output();
    const int status = run_agent(*in, *out, options, front_end.clock());
    if (const Failure failure = out->failure()) return output_failed(*failure);
    return status;
  }

  // Opened before the screen is taken over, so that a bad name is said on a normal terminal.
  std::unique_ptr<ByteSink> transcript;
  if (!options.transcript_path.empty()) {
    Failure reason;
    transcript = front_end.open_transcript(options.transcript_path, reason);
    if (transcript == nullptr) {
      say_on_standard_error("cannot open the transcript '" + options.transcript_path +
                            "': " + reason.value_or("Input/output error"));
      return kExitUsage;
    }
  }
  std::unique_ptr<Terminal> terminal = front_end.open_terminal(options.colour);
  if (transcript != nullptr) {
    // The wrapper takes over both the screen and the transcript, so a single reset in run_game
    // closes them together.
    terminal = std::make_unique<TranscriptTerminal>(std::move(terminal), std::move(transcript));
  }
  FrontEndHooks hooks;
  hooks.end_sequence_begins = [&front_end] { front_end.end_sequence_begins(); };
  const int status = run_game(std::move(terminal), front_end.clock(), options, std::move(hooks));
  // run_game has closed the terminal by now, even after unreadable world data, so a front end may
  // end the process here; the status below is then not returned.
  front_end.game_over();
  return status;
}

}  // namespace marrowen
