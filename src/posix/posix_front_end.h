// The POSIX system's parts of the program: standard input and output as file descriptors, the
// player's terminal (the full screen, or plain rows for a pipe, a file or TERM=dumb), the
// transcript file, the clock, the high-score file's calls, and the signals that ask the program
// to end, which from the end sequence on let the result be entered first.
#pragma once

#include <memory>
#include <string>

#include "posix/system_clock.h"
#include "program/front_end.h"

namespace marrowen {

class PosixFrontEnd : public FrontEnd {
 public:
  // Handles the signals that ask the program to end from now on, whatever the input is.
  PosixFrontEnd();

  Clock& clock() override { return clock_; }
  // An installed game's shared table, where it has one.
  std::string default_scores_path() const override;
  // The shared table of an installed game unless --scores or --agent was given (see
  // posix/games_group.h).
  ScoreFiles score_files(const ProgramOptions& options) override;
  std::unique_ptr<ByteSource> standard_input() override;
  std::unique_ptr<ByteSink> standard_output() override;
  std::unique_ptr<ByteSink> open_transcript(const std::string& path, Failure& reason) override;
  std::unique_ptr<Terminal> open_terminal(ColourChoice colour) override;
  void end_sequence_begins() override;
  // Ends the program by a signal held back since the end sequence began, if one came.
  void game_over() override;

 private:
  SystemClock clock_;
  std::unique_ptr<ScoreFileSystem> score_files_;
};

}  // namespace marrowen
