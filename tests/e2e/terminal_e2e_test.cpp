// The game in a real terminal: tmux runs a shell at 80x25, the shell runs the built program,
// keys go in with send-keys and the screen comes back with capture-pane. Each test has a tmux
// server of its own and a fresh directory (also HOME), and every wait has a time limit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace marrowen::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kShellPrompt = "e2e$";
constexpr const char* kGamePrompt = " 100 H   0 P>";

std::string shell_quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Runs a command and returns its standard output.
std::string output_of(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) command += shell_quoted(word) + ' ';
  command += "2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool tmux_available() { return output_of({"tmux", "-V"}).rfind("tmux", 0) == 0; }

class TmuxTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    directory_ = make_temporary_directory();
    ASSERT_FALSE(directory_.empty());
    socket_ = "marrowen-e2e-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string shell = "exec env -u NO_COLOR -u ENV HOME=" + shell_quoted(directory_) +
                              " PS1=" + shell_quoted(std::string(kShellPrompt) + " ") + " /bin/sh";
    tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "game", "-c", directory_, shell});
    wait_for_row([](const std::string& row) { return row == kShellPrompt; });
  }

  void TearDown() override {
    if (!socket_.empty()) tmux({"kill-server"});
    if (!directory_.empty()) remove_directory(directory_);
  }

  std::string tmux(std::vector<std::string> words) {
    // A tmux of its own even when the tests run inside another one.
    words.insert(words.begin(), {"env", "-u", "TMUX", "tmux", "-L", socket_, "-f", "/dev/null"});
    return output_of(words);
  }
  // Named keys (Enter, BSpace, Left, Escape, C-c, ...).
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> words{"send-keys", "-t", "game"};
    words.insert(words.end(), names.begin(), names.end());
    tmux(words);
  }
  void type(const std::string& text) { tmux({"send-keys", "-t", "game", "-l", text}); }
  // A shell command line, ended by Enter.
  void shell(const std::string& line) {
    type(line);
    keys({"Enter"});
  }

  std::string screen() { return tmux({"capture-pane", "-p", "-t", "game"}); }
  std::string coloured_screen() { return tmux({"capture-pane", "-p", "-e", "-t", "game"}); }
  std::vector<std::string> rows() {
    std::vector<std::string> rows;
    std::istringstream lines(screen());
    for (std::string row; std::getline(lines, row);) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
    }
    return rows;
  }

  // Waits until a row passes `test` (at most ten seconds); fails with the screen otherwise.
  void wait_for_row(const std::function<bool(const std::string&)>& test) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      for (const std::string& row : rows()) {
        if (test(row)) return;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        FAIL() << "timed out; the screen:\n" << screen();
      }
      std::this_thread::sleep_for(20ms);
    }
  }
  void wait_for_text(const std::string& text) {
    wait_for_row([&](const std::string& row) { return row.find(text) != std::string::npos; });
  }
  void wait_for_row_equal(const std::string& text) {
    wait_for_row([&](const std::string& row) { return row == text; });
  }

  void start_game() {
    shell(shell_quoted(MARROWEN_BINARY) + " --seed 7");
    wait_for_text("Press RETURN");
  }

  // The last status the shell saw, and whether its terminal is back in its own modes.
  void expect_shell_back(int status) {
    shell(
        "echo rc=$?; stty -a | tr -s ' ;\\n' '\\n\\n\\n' | grep -x -e icanon -e echo | tr '\\n' ,");
    wait_for_text("rc=" + std::to_string(status));
    wait_for_row_equal("icanon,echo," + std::string(kShellPrompt));
  }

  std::string directory_;
  std::string socket_;
};

TEST_F(TmuxTerminal, APlayerStartsTheGameWithTheEditingKeys) {
  start_game();
  EXPECT_NE(screen().find("MARROWEN v 1.12"), std::string::npos);
  EXPECT_NE(screen().find("Find the cup of justice to win this adventure!!"), std::string::npos);
  EXPECT_NE(coloured_screen().find("\x1b[93m M   M  AAA"), std::string::npos) << "yellow banner";

  keys({"Enter"});
  wait_for_row_equal("Enter your name:");
  type("Bob");
  wait_for_row_equal("Enter your name:Bob");
  keys({"Escape"});
  wait_for_row_equal("Enter your name:");
  type("Annqx");
  wait_for_row_equal("Enter your name:Annqx");
  keys({"BSpace"});
  wait_for_row_equal("Enter your name:Annq");
  keys({"Left"});
  wait_for_row_equal("Enter your name:Ann");
  keys({"Enter"});
  wait_for_text("Scrolling screen Y/N:?");
  type("N");
  keys({"Enter"});

  wait_for_row_equal(kGamePrompt);
  EXPECT_NE(coloured_screen().find("\x1b[97mMerlin is here."), std::string::npos)
      << "Merlin in white:\n"
      << coloured_screen();
  EXPECT_NE(screen().find("You are Ann "), std::string::npos);

  // Typing over the end of the row, then deleting back across it.
  type(std::string(70, 'x'));
  wait_for_row_equal("xxx");
  EXPECT_NE(screen().find(kGamePrompt + std::string(67, 'x') + "\nxxx\n"), std::string::npos);
  keys({"BSpace", "BSpace", "BSpace", "BSpace"});
  wait_for_row_equal(kGamePrompt + std::string(66, 'x'));
  EXPECT_EQ(screen().find(kGamePrompt + std::string(66, 'x') + "\nx"), std::string::npos);
  keys({"Escape"});
  wait_for_row_equal(kGamePrompt);

  keys({"C-d"});  // the end of the input ends the game at once
  wait_for_row_equal(kShellPrompt);
  expect_shell_back(0);
  EXPECT_TRUE(std::filesystem::is_empty(directory_)) << "a file was left behind";
}

TEST_F(TmuxTerminal, CtrlCEndsTheGameAndGivesTheTerminalBack) {
  start_game();
  keys({"Enter"});
  wait_for_row_equal("Enter your name:");
  type("Ann");
  keys({"C-c"});
  wait_for_row([](const std::string& row) { return row.find(kShellPrompt) != std::string::npos; });
  expect_shell_back(130);
}

TEST_F(TmuxTerminal, CtrlZSuspendsAndTheGameGoesOnInRawModeAfterFg) {
  start_game();
  keys({"Enter"});
  wait_for_row_equal("Enter your name:");
  type("Ab");
  wait_for_row_equal("Enter your name:Ab");
  keys({"C-z"});
  wait_for_text("Stopped");
  expect_shell_back(148);

  shell("fg");
  wait_for_row_equal("Enter your name:Ab");  // drawn again below the shell's rows
  type("cd");
  keys({"Left"});  // in the shell's own mode this would show as ^[[D
  type("e");
  wait_for_row_equal("Enter your name:Abce");
  EXPECT_EQ(screen().find("^["), std::string::npos);
  keys({"Enter"});
  wait_for_text("Scrolling screen Y/N:?");
  keys({"C-d"});
  wait_for_row_equal(kShellPrompt);
  expect_shell_back(0);
}

}  // namespace
}  // namespace marrowen::testing
