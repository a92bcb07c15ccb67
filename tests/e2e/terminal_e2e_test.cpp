// The game in a real terminal: tmux runs a shell at 80x25, the shell runs the built program,
// keys go in with send-keys and the screen comes back with capture-pane. Each test has a tmux
// server of its own and a fresh directory (also HOME), and every wait has a time limit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

  // From the title screen to the first prompt of a game as Ann, scrolling screen on.
  void answer_the_start_questions() {
    keys({"Enter"});
    wait_for_row_equal("Enter your name:");
    type("Ann");
    keys({"Enter"});
    wait_for_text("Scrolling screen Y/N:?");
    type("Y");
    keys({"Enter"});
    wait_for_row_equal(kGamePrompt);
  }

  // A new window size, once the shell's terminal has it too (tmux hands it on a moment later).
  void resize(int columns, int rows) {
    tmux(
        {"resize-window", "-t", "game", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    const std::string size = std::to_string(rows) + " " + std::to_string(columns);
    for (int attempt = 0; attempt < 50; ++attempt) {
      shell("clear; stty size");
      std::this_thread::sleep_for(200ms);
      const std::vector<std::string> shown = this->rows();
      if (std::find(shown.begin(), shown.end(), size) != shown.end()) return;
    }
    FAIL() << "the terminal never got the size " << size;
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
  // On the game's own black, whatever the terminal's theme; the banner yellow.
  EXPECT_EQ(coloured_screen().rfind("\x1b[37m\x1b[40mMARROWEN v 1.12", 0), 0u) << coloured_screen();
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
  // The game's row is ended: the shell's prompt starts a row of its own.
  wait_for_row_equal(kShellPrompt);
  EXPECT_NE(screen().find("Enter your name:Ann\n"), std::string::npos) << screen();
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

TEST_F(TmuxTerminal, WideCharactersAndTheHistoryOfTypedLines) {
  start_game();
  keys({"Enter"});
  wait_for_row_equal("Enter your name:");
  // Two wide characters, then a narrow one; the C1 control between them is neither kept nor
  // shown.
  type("\xe6\xbc\xa2\xc2\x9b\xe5\xad\x97x");
  wait_for_row_equal("Enter your name:\xe6\xbc\xa2\xe5\xad\x97x");
  keys({"BSpace", "BSpace"});
  wait_for_row_equal("Enter your name:\xe6\xbc\xa2");
  type("Q");
  wait_for_row_equal("Enter your name:\xe6\xbc\xa2Q");
  keys({"Enter"});
  wait_for_text("Scrolling screen Y/N:?");
  type("Y");
  keys({"Enter"});
  wait_for_row_equal(kGamePrompt);

  // Up and Down bring back the lines typed before, as a shell does.
  type("L");
  keys({"Enter"});
  wait_for_row([](const std::string& row) { return row == kGamePrompt; });
  keys({"Up"});
  wait_for_row_equal(kGamePrompt + std::string("L"));
  keys({"Up"});
  wait_for_row_equal(kGamePrompt + std::string("Y"));
  keys({"Down", "Down"});
  wait_for_row_equal(kGamePrompt);
  EXPECT_EQ(screen().find("^["), std::string::npos);
  keys({"C-d"});
  wait_for_row_equal(kShellPrompt);
  expect_shell_back(0);
}

TEST_F(TmuxTerminal, AWindowSmallerThan80By25IsToldWhereItCanBeRead) {
  // Narrow: under the title of the title screen.
  resize(60, 25);
  start_game();
  wait_for_row_equal("The game needs 80x25; this window is 60x25.");
  keys({"C-d"});
  wait_for_row_equal(kShellPrompt);

  // Short: the title screen scrolls, so it is said again just above the first prompt.
  resize(80, 20);
  start_game();
  const std::vector<std::string> shown = rows();
  const auto prompt = std::find(shown.begin(), shown.end(), "Press RETURN");
  ASSERT_NE(prompt, shown.begin());
  EXPECT_EQ(*(prompt - 1), "The game needs 80x25; this window is 80x20.") << screen();

  // Resized during the game: a row before the next prompt.
  answer_the_start_questions();
  tmux({"resize-window", "-t", "game", "-x", "70", "-y", "25"});
  // tmux hands the size to the terminal a moment later: look until the game has been told.
  const std::string warning = "The game needs 80x25; this window is 70x25.";
  bool warned = false;
  for (int attempt = 0; attempt < 30 && !warned; ++attempt) {
    type("L");
    keys({"Enter"});
    std::this_thread::sleep_for(300ms);
    const std::vector<std::string> now = rows();
    const auto row = std::find(now.begin(), now.end(), warning);
    warned = row != now.end();
    if (warned) {
      EXPECT_EQ(*(row + 1), kGamePrompt);
    }
  }
  EXPECT_TRUE(warned) << screen();
  keys({"C-d"});
  wait_for_row_equal(kShellPrompt);
  expect_shell_back(0);
}

TEST_F(TmuxTerminal, TheHighScoreTableIsWholeOn25Rows) {
  start_game();
  answer_the_start_questions();
  type("QUIT");
  keys({"Enter"});
  wait_for_text("Type L and then press RETURN");
  type("L");
  keys({"Enter"});
  wait_for_text("Press RETURN for completion code and high scores");
  keys({"Enter"});
  wait_for_text(" 20 . MERLIN (killed by Morgana)");
  wait_for_row_equal("Press RETURN");
  const std::vector<std::string> shown = rows();
  EXPECT_EQ(shown[0], "Name                                        Level      Points") << screen();
  EXPECT_EQ(shown[1], " 1 . MERLIN (killed by Morgana)               0        0");
  keys({"Enter"});
  wait_for_text("Press [RETURN] to finish");
  keys({"Enter"});
  wait_for_row_equal(kShellPrompt);
  expect_shell_back(0);
}

}  // namespace
}  // namespace marrowen::testing
