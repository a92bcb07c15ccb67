// Games as child processes on Windows, started without waiting for them, so that a test can
// have several running at once. run_program (support/run_program.h) is start and finish in one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace marrowen::testing {

struct StartedProgram {
  HANDLE process = nullptr;  // null when it could not be started
  ProgramRun run;            // its directory so far
  std::wstring streams;      // where its input and output are kept, less the ending
};

// As run_program, but returns as soon as the program runs.
StartedProgram start_program(const std::vector<std::string>& arguments, const std::string& input,
                             const std::vector<std::string>& environment = {},
                             const std::string& directory = "");
// Waits for the program and collects what it wrote and its exit status.
ProgramRun finish_program(StartedProgram& started);

// `argument` quoted so that the program's command-line parser gives it back whole.
std::wstring quoted_argument(const std::wstring& argument);

}  // namespace marrowen::testing
