// What a native front end (a terminal's or a console's) hands the program's flow in
// program/run_program.h: the platform's parts, each made when the flow needs it. The flow itself
// (the options, --help and --version, --high-scores, --agent, the transcript, the game, what is
// said on standard error and the exit status) is the same on every platform.
//
// The flow calls a front end from the one thread that runs the program.
#pragma once

#include <memory>
#include <string>

#include "console/terminal.h"
#include "options/program_options.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/score_file_system.h"

namespace marrowen {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  virtual Clock& clock() = 0;

  // The table a game keeps when --scores is not given, as --help names it.
  virtual std::string default_scores_path() const { return "MARROWEN.TXT"; }

  // Where a game with `options` keeps its high scores: through `files` (the front end's, kept
  // while it lives), at `path` (empty: the file the options name); or why nothing may be played.
  struct ScoreFiles {
    ScoreFileSystem* files = nullptr;
    std::string path;
    Failure failure;
  };
  virtual ScoreFiles score_files(const ProgramOptions& options) = 0;

  // Standard input and output as they are, for --agent and the program's own texts.
  virtual std::unique_ptr<ByteSource> standard_input() = 0;
  virtual std::unique_ptr<ByteSink> standard_output() = 0;

  // The file `path` opened to append a transcript to; nullptr and `reason` when it cannot be.
  virtual std::unique_ptr<ByteSink> open_transcript(const std::string& path, Failure& reason) = 0;

  // The screen back end for a game on standard input and output, as `colour` asks: the full
  // screen on a terminal that can show it, plain rows elsewhere (see the README's rules).
  virtual std::unique_ptr<Terminal> open_terminal(ColourChoice colour) = 0;

  // The end sequence has begun: from now on a request to end the program lets the game enter its
  // result first.
  virtual void end_sequence_begins() {}
  // The game and its terminal are done; a front end that held back a signal ends by it here.
  virtual void game_over() {}
};

}  // namespace marrowen
