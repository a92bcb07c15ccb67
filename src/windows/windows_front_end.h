// The Windows parts of the program: standard input and output as handles, the console (the full
// screen where it takes ANSI escapes, plain rows for pipes, files and older consoles), the
// transcript file, the clock and the high-score file's calls.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "program/front_end.h"
#include "windows/console_session.h"
#include "windows/system_clock.h"
#include "windows/windows_score_files.h"

namespace marrowen {

class WindowsFrontEnd : public FrontEnd {
 public:
  // Puts the standard streams of the C runtime in binary mode: no CR added before LF, no Ctrl-Z
  // taken for the end of a pipe.
  WindowsFrontEnd();

  Clock& clock() override { return clock_; }
  ScoreFiles score_files(const ProgramOptions&) override { return {&score_files_, {}, {}}; }
  std::unique_ptr<ByteSource> standard_input() override;
  std::unique_ptr<ByteSink> standard_output() override;
  std::unique_ptr<ByteSink> open_transcript(const std::string& path, Failure& reason) override;
  // The console's modes stay set until the front end is gone, after the terminal.
  std::unique_ptr<Terminal> open_terminal(ColourChoice colour) override;

 private:
  WindowsClock clock_;
  WindowsScoreFiles score_files_;
  std::optional<ConsoleSession> session_;
};

}  // namespace marrowen
