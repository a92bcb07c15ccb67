// Runs the built game as a separate process with the given input, in a fresh temporary
// directory, and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace marrowen::testing {

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;        // the exit status, or 128 + the signal
  std::string directory;  // where it ran; removed by the caller with remove_directory
};

// `arguments` are passed to the program as they are; `environment` entries ("NAME=value") are
// added to the environment. The run is in `directory` when given, else in a new temporary one.
ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment = {},
                       const std::string& directory = "");

// Reads from `fd` (a pipe or a terminal) into `shown` until `text` appears at or after `from`,
// then moves `from` past it and returns true; false when the other side ends or five seconds
// pass first.
bool read_until(int fd, std::string& shown, size_t& from, const std::string& text);

std::string make_temporary_directory();
void remove_directory(const std::string& directory);
std::string read_file(const std::string& path);

}  // namespace marrowen::testing
