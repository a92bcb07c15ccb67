// --transcript FILE through the real program: in plain mode the transcript holds the same bytes
// as the standard output, a second game is added after the first, a file that cannot be opened
// stops the program before the title screen, and a game in a real terminal (a pseudo-terminal
// here) is written down in plain text with the lines typed into the line editor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace marrowen::testing {
namespace {

struct Transcript : ::testing::Test {
  void SetUp() override {
    directory = make_temporary_directory();
    ASSERT_FALSE(directory.empty());
  }
  void TearDown() override { remove_directory(directory); }
  std::string directory;
};

TEST_F(Transcript, InPlainModeItHoldsTheOutputAndLaterGamesAreAdded) {
  const std::string path = directory + "/game.txt";
  const ProgramRun first =
      run_program({"--seed", "3", "--transcript", path}, "\nAnn\nY\nN\nL\n", {}, directory);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(read_file(path), first.out);
  EXPECT_NE(first.out.find("Enter your name:Ann\n"), std::string::npos);
  const ProgramRun second =
      run_program({"--seed", "4", "--transcript", path}, "\nBob\nY\nS\n", {}, directory);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(read_file(path), first.out + second.out);
}

TEST_F(Transcript, AFileThatCannotBeOpenedIsAnErrorBeforeTheTitleScreen) {
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {{directory + "/no/such/folder/game.txt", "No such file or directory"},
                        {directory, "Is a directory"}};
  for (const Case& c : cases) {
    const ProgramRun run = run_program({"--transcript", c.path}, "\nAnn\nY\n", {}, directory);
    EXPECT_EQ(run.status, 2) << c.path;
    EXPECT_EQ(run.out, "") << c.path;
    EXPECT_NE(run.err.find("'" + c.path + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

// The game on a pseudo-terminal of 80 columns, with its line editor; keys are typed one line at
// a time, each after the prompt it answers has been shown.
class PtyGame {
 public:
  PtyGame(const std::string& directory, const std::vector<std::string>& arguments) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      unsetenv("NO_COLOR");
      std::vector<std::string> words = arguments;
      std::string binary = MARROWEN_BINARY;
      std::vector<char*> argv{binary.data()};
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }
  ~PtyGame() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyGame(const PtyGame&) = delete;
  PtyGame& operator=(const PtyGame&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }

  // Reads the screen's bytes until `text` has come (true), or five seconds pass, or it ends.
  bool wait_for(const std::string& text) { return read_until(master_, shown_, searched_, text); }
  const std::string& shown() const { return shown_; }
  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The exit status once the game has ended (within five seconds), or -1.
  int status() {
    // The screen ends when the game closes it; the byte waited for never comes.
    read_until(master_, shown_, searched_, "\x01");
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10'000);
    }
    return -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string shown_;
  size_t searched_ = 0;
};

TEST_F(Transcript, AGameInARealTerminalIsWrittenDownInPlainTextWithTheTypedLines) {
  const std::string path = directory + "/game.txt";
  PtyGame game(directory, {"--seed", "3", "--transcript", path});
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.wait_for("Press RETURN"));
  game.type("\r");
  ASSERT_TRUE(game.wait_for("Enter your name:"));
  game.type("Ann\r");
  ASSERT_TRUE(game.wait_for("Y/N:?"));
  game.type("Y\r");
  ASSERT_TRUE(game.wait_for("P>"));
  game.type("N\r");
  ASSERT_TRUE(game.wait_for("P>"));
  // Written out at every prompt: the transcript is whole while the game waits.
  const std::string so_far = read_file(path);
  EXPECT_NE(so_far.find("Enter your name:Ann\n"), std::string::npos) << so_far;
  EXPECT_NE(so_far.find(" 100 H   0 P>N\n"), std::string::npos) << so_far;
  EXPECT_EQ(so_far.substr(so_far.size() - 2), "P>");
  EXPECT_NE(game.shown().find("\x1b["), std::string::npos);  // the terminal back end, in colour
  game.type("\x04");  // Ctrl-D on an empty line ends the input
  EXPECT_EQ(game.status(), 0);

  const std::string transcript = read_file(path);
  EXPECT_EQ(transcript.rfind(so_far, 0), 0u);
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
  EXPECT_EQ(transcript.find('\r'), std::string::npos);
  // The same game through pipes shows the same rows.
  const ProgramRun piped = run_program({"--seed", "3"}, "\nAnn\nY\nN\n", {}, directory);
  EXPECT_EQ(transcript, piped.out);
}

}  // namespace
}  // namespace marrowen::testing
