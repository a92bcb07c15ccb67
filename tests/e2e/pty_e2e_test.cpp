// The real program on a pseudo-terminal, for what tmux cannot show byte for byte: the stream a
// screen reader follows with TERM=dumb (or no TERM), typing on a terminal with the output in a
// pipe, and the row the game leaves open when a signal ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace marrowen::testing {
namespace {

using namespace std::chrono_literals;

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The program with a pseudo-terminal as its standard input (and as its output too, unless
// `output_to_pipe`), TERM set to `term` or unset, in a fresh directory.
class PtyGame {
 public:
  PtyGame(std::optional<std::string> term, bool output_to_pipe,
          std::vector<std::string> arguments = {"--seed", "7", "--no-pause"}) {
    directory_ = make_temporary_directory();
    keyboard_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(keyboard_, 0);
    grantpt(keyboard_);
    unlockpt(keyboard_);
    const std::string player_side = ptsname(keyboard_);
    int out[2] = {-1, -1};
    if (output_to_pipe) {
      EXPECT_EQ(pipe(out), 0);
    }
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int tty = open(player_side.c_str(), O_RDWR);
      ioctl(tty, TIOCSCTTY, 0);
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      ioctl(tty, TIOCSWINSZ, &size);
      dup2(tty, 0);
      dup2(output_to_pipe ? out[1] : tty, 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(directory_.c_str()) != 0) _exit(126);
      if (term) {
        setenv("TERM", term->c_str(), 1);
      } else {
        unsetenv("TERM");
      }
      unsetenv("NO_COLOR");
      std::vector<char*> argv{const_cast<char*>(MARROWEN_BINARY)};
      for (std::string& word : arguments) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(MARROWEN_BINARY, argv.data());
      _exit(127);
    }
    if (output_to_pipe) {
      close(out[1]);
      pipe_ = out[0];
    }
  }
  ~PtyGame() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(keyboard_);
    if (pipe_ >= 0) close(pipe_);
    remove_directory(directory_);
  }

  void type(std::string_view keys) {
    ASSERT_EQ(write(keyboard_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Waits (at most 10 seconds) until the screen, or the pipe, holds `text` `times` times.
  void wait_for(const std::string& text, size_t times = 1) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (count(output(), text) < times) {
      if (std::chrono::steady_clock::now() > deadline) {
        FAIL() << "timed out waiting for '" << text << "'; the screen:\n"
               << screen_ << "\nthe pipe:\n"
               << piped_;
      }
      read_some(20);
    }
  }
  // Waits for the program's end; its status as the shell shows it (128 + a signal).
  int finish() {
    for (int i = 0; i < 1000 && status_ < 0; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        read_some(10);
      }
    }
    for (int i = 0; i < 5; ++i) read_some(10);
    return status_;
  }
  void signal(int number) { kill(pid_, number); }
  tcflag_t local_modes() const {
    termios modes{};
    tcgetattr(keyboard_, &modes);
    return modes.c_lflag;
  }

  const std::string& screen() const { return screen_; }
  const std::string& directory() const { return directory_; }
  const std::string& piped() const { return piped_; }

 private:
  const std::string& output() const { return pipe_ >= 0 ? piped_ : screen_; }
  void read_some(int wait_ms) {
    pollfd fds[2] = {{keyboard_, POLLIN, 0}, {pipe_, POLLIN, 0}};
    if (poll(fds, pipe_ >= 0 ? 2 : 1, wait_ms) <= 0) return;
    char buffer[4096];
    bool got = false;
    if (fds[0].revents & POLLIN) {
      const ssize_t n = read(keyboard_, buffer, sizeof buffer);
      if (n > 0) screen_.append(buffer, static_cast<size_t>(n));
      got = got || n > 0;
    }
    if (pipe_ >= 0 && (fds[1].revents & POLLIN)) {
      const ssize_t n = read(pipe_, buffer, sizeof buffer);
      if (n > 0) piped_.append(buffer, static_cast<size_t>(n));
      got = got || n > 0;
    }
    // Both ends closed: poll no longer waits.
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  }

  std::string directory_;
  int keyboard_ = -1;
  int pipe_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string screen_;
  std::string piped_;
};

TEST(PtyGame, WithoutCursorControlTheScreenIsAnAppendOnlyStreamWithEachLineOnce) {
  // What a screen reader follows: no clears, no cursor moves, no escape byte, and every typed
  // line shown once (by the terminal's own line mode), arrow keys not kept in the command.
  for (const std::optional<std::string>& term :
       {std::optional<std::string>("dumb"), std::optional<std::string>()}) {
    SCOPED_TRACE(term.value_or("(no TERM)"));
    PtyGame game(term, false);
    game.wait_for("Press RETURN");
    game.type("\r");
    game.wait_for("Enter your name:");
    game.type("Ann\r");
    game.wait_for("Scrolling screen Y/N:? ");
    game.type("N\r");
    game.wait_for("P>");
    game.type("L\x1b[D\x1b[A\r");  // the terminal shows ^[[D^[[A; the game takes L
    game.wait_for("P>", 2);
    game.type("\x04");  // Ctrl-D on an empty line ends the game at once
    EXPECT_EQ(game.finish(), 0);

    const std::string& screen = game.screen();
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << screen;
    // The rows as plain mode writes them: the typed line once, and no blank row added.
    EXPECT_EQ(count(screen, "Enter your name:Ann\r\n\r\nScrolling screen Y/N:? N\r\nYou are in"),
              1u)
        << screen;
    // The next row is the room again, not the typed line a second time.
    EXPECT_EQ(count(screen, "P>L^[[D^[[A\r\nYou are in the courtyard"), 1u) << screen;
  }
}

TEST(PtyGame, TypingOnATerminalIntoAPipeShowsEachKeyOnceInThePipe) {
  PtyGame game("xterm", true);
  game.wait_for("Press RETURN");
  game.type("\r");
  game.wait_for("Enter your name:");
  game.type("A\xc2\x9bnx");  // a C1 control typed among the keys is neither kept nor echoed
  game.wait_for("Enter your name:Anx");  // each key at once, before the line ends
  game.type("\x7fn\r");
  game.wait_for("Scrolling screen Y/N:? ");
  game.type("N\r");
  game.wait_for("P>");
  game.type("L\r");
  game.wait_for("P>", 2);
  game.type("\x04");
  EXPECT_EQ(game.finish(), 0);

  const std::string& piped = game.piped();
  EXPECT_EQ(piped.find('\x1b'), std::string::npos);
  EXPECT_EQ(piped.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(count(piped, "Enter your name:Anx\b \bn\n"), 1u) << piped;
  EXPECT_EQ(count(piped, "P>L\n"), 1u) << piped;
  EXPECT_EQ(game.screen().find("Anx"), std::string::npos) << "the terminal echoed the keys too";
  EXPECT_EQ(game.local_modes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

TEST(PtyGame, ASignalEndsTheRowThePromptLeftOpen) {
  // The shell's next text must not land on the prompt's row, whichever back end ran.
  struct Case {
    const char* term;
    bool output_to_pipe;
    int signal_number;
  };
  for (const Case& c : {Case{"dumb", false, SIGINT}, Case{"dumb", false, SIGTERM},
                        Case{"dumb", true, SIGHUP}, Case{"xterm", false, SIGQUIT}}) {
    SCOPED_TRACE(std::string(c.term) + " " + strsignal(c.signal_number));
    PtyGame game(std::string(c.term), c.output_to_pipe);
    game.wait_for("Press RETURN");
    game.type("\r");
    game.wait_for("Enter your name:");
    game.signal(c.signal_number);
    EXPECT_EQ(game.finish(), 128 + c.signal_number);
    const std::string& out = c.output_to_pipe ? game.piped() : game.screen();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << out;
  }
}

TEST(PtyGame, ClosingTheTerminalInTheEndSequenceStillEntersTheResult) {
  struct Case {
    const char* term;
    int signal_number;
  };
  for (const Case& c : {Case{"xterm", SIGHUP}, Case{"xterm", SIGTERM}, Case{"dumb", SIGHUP}}) {
    SCOPED_TRACE(std::string(c.term) + " " + strsignal(c.signal_number));
    PtyGame game(std::string(c.term), false);
    game.wait_for("Press RETURN");
    game.type("\r");
    game.wait_for("Enter your name:");
    game.type("Zed\r");
    game.wait_for("Scrolling screen Y/N:? ");
    game.type("N\r");
    game.wait_for("P>");
    game.type("QUIT\r");
    game.wait_for("P>", 2);
    game.type("L\r");
    game.wait_for("Press RETURN for completion code and high scores");
    game.signal(c.signal_number);
    EXPECT_EQ(game.finish(), 128 + c.signal_number);
    // A quit with no points places nowhere, but the file is written as the result is entered,
    // and the end screens follow.
    EXPECT_TRUE(std::filesystem::exists(game.directory() + "/MARROWEN.TXT"));
    EXPECT_NE(game.screen().find("Thanks for playing"), std::string::npos);
  }
}

}  // namespace
}  // namespace marrowen::testing
