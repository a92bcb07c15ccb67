/*
 * Runs the game as a child process whose three standard streams are files in the run's directory,
 * so large output cannot fill a pipe and stall it while the parent waits. The input file is
 * complete before the fork, and the output files are read only after waitpid returns. For a live
 * descriptor, read_until works instead on text and a search position that its caller keeps between
 * calls.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace marrowen::testing {

bool read_until(int fd, std::string& shown, size_t& from, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (shown.find(text, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, so the five seconds cover
    // the whole call, not each read.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    shown.append(buffer, static_cast<size_t>(n));
  }
  // Bytes after the match stay in shown for the next call: finding "P>" in "P>LOOK" from 0 leaves
  // from at 2.
  from = shown.find(text, from) + text.size();
  return true;
}

std::string make_temporary_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marrowen-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void remove_directory(const std::string& directory) {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment, const std::string& directory) {
  ProgramRun run;
  run.directory = directory.empty() ? make_temporary_directory() : directory;
  const std::string in_path = run.directory + "/.stdin";
  const std::string out_path = run.directory + "/.stdout";
  const std::string err_path = run.directory + "/.stderr";
  {
    // The block closes the stream, which flushes the input to disk before the child opens it.
    std::ofstream in(in_path, std::ios::binary);
    in << input;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(run.directory.c_str()) != 0) _exit(126);
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    unsetenv("NO_COLOR");
    setenv("TERM", "xterm", 1);
    // Applied after the defaults above, so an entry can replace TERM or bring NO_COLOR back.
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    std::string binary = MARROWEN_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stream buffers inherited
    // from the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  std::filesystem::remove(in_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return run;
}

}  // namespace marrowen::testing
