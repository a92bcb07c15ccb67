// The real-terminal back end: the bytes it sends, the line editor on a pseudo-terminal, and the
// terminal's modes coming back on every way out (the end, signals, Ctrl-Z and continuing).
#include "posix/ansi_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "console/editing_terminal.h"
#include "posix/tty_ports.h"
#include "posix/tty_session.h"

namespace marrowen {
namespace {

using namespace std::chrono_literals;

// Everything that can be read from `fd` until it stays quiet for `quiet_ms`.
std::string drain(int fd, int quiet_ms = 100) {
  std::string got;
  for (;;) {
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, quiet_ms) <= 0) return got;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<size_t>(n));
  }
}

void send(int fd, std::string_view bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A pipe for the screen's bytes; the input is an empty pipe (no terminal).
struct PipeScreen {
  PipeScreen() {
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(in), 0);
    close(in[1]);
  }
  ~PipeScreen() {
    close(out[0]);
    close(out[1]);
    close(in[0]);
  }
  int out[2];
  int in[2];
};

TEST(AnsiTerminal, SendsColourChangesOnlyAndScreenControlAtFlush) {
  PipeScreen screen;
  {
    auto terminal = make_ansi_terminal(screen.in[0], screen.out[1], true);
    terminal->write("You are ", 7);
    terminal->write("in a cave.", 7);
    terminal->line_feed();
    terminal->write("AXE", 10);
    terminal->write("", 14);  // nothing written, nothing sent
    terminal->write(" 9 ", 10);
    terminal->write("Got him!", 19);
    terminal->clear();
    terminal->move_to(3, 12);
    terminal->write("x", 7);
    EXPECT_EQ(drain(screen.out[0], 0), "");  // gathered until the flush
    terminal->flush();
    EXPECT_EQ(drain(screen.out[0], 0),
              "\x1b[0;37;40mYou are in a cave.\r\n"
              "\x1b[0;92;40mAXE 9 \x1b[0;5;36;40mGot him!"
              "\x1b[H\x1b[2J\x1b[3;12H\x1b[0;37;40mx");
  }
  // The end leaves the shell a fresh row and the attributes reset.
  EXPECT_EQ(drain(screen.out[0], 0), "\r\n\x1b[0m");
}

TEST(AnsiTerminal, WithoutColourTextCarriesNoEscapeByte) {
  PipeScreen screen;
  {
    auto terminal = make_ansi_terminal(screen.in[0], screen.out[1], false);
    for (int colour = 0; colour < 32; ++colour) {
      terminal->write("piece", colour);
      terminal->line_feed();
    }
  }
  const std::string sent = drain(screen.out[0], 0);
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);
  EXPECT_EQ(sent.size(), 32 * 7u);
}

TEST(AnsiTerminal, InputThatIsNoTerminalIsReadLineByLineAndEchoedByTheConsole) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  send(in[1], "GET AXE\r\nN");
  close(in[1]);
  const int null_out = open("/dev/null", O_WRONLY);
  {
    auto terminal = make_ansi_terminal(in[0], null_out, true);
    EXPECT_FALSE(terminal->echoes_input());
    EXPECT_EQ(terminal->read_line(255, 1, 7), "GET AXE");
    EXPECT_EQ(terminal->read_line(255, 1, 7), "N");
    EXPECT_EQ(terminal->read_line(255, 1, 7), std::nullopt);
  }
  close(in[0]);
  close(null_out);
}

// A pseudo-terminal: the game's side is `player_side` (what the program gets as its terminal),
// the keyboard and the screen are `keyboard`.
struct Pty {
  Pty(unsigned short columns = 80, unsigned short rows = 25) {
    keyboard = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(keyboard, 0);
    EXPECT_EQ(grantpt(keyboard), 0);
    EXPECT_EQ(unlockpt(keyboard), 0);
    player_side = open(ptsname(keyboard), O_RDWR | O_NOCTTY);
    EXPECT_GE(player_side, 0);
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(player_side, TIOCSWINSZ, &size);
    // The bytes come through as they were sent (no LF to CR LF on the way out).
    termios modes{};
    tcgetattr(player_side, &modes);
    modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    tcsetattr(player_side, TCSANOW, &modes);
  }
  ~Pty() {
    if (player_side >= 0) close(player_side);
    if (keyboard >= 0) close(keyboard);
  }
  tcflag_t local_modes() const {
    termios modes{};
    tcgetattr(player_side, &modes);
    return modes.c_lflag;
  }
  bool cooked() const { return (local_modes() & (ICANON | ECHO)) == (ICANON | ECHO); }
  int keyboard = -1;
  int player_side = -1;
};

TEST(AnsiTerminal, WarnsWhenTheWindowIsSmallerThan80By25) {
  const struct {
    unsigned short columns;
    unsigned short rows;
    std::optional<std::string> warning;
  } cases[] = {
      {60, 25, "The game needs 80x25; this window is 60x25."},
      {80, 20, "The game needs 80x25; this window is 80x20."},
      {60, 20, "The game needs 80x25; this window is 60x20."},
      {80, 25, std::nullopt},
      {132, 40, std::nullopt},
  };
  // The size comes to the game through the terminal, as the title screen asks for it.
  for (const auto& c : cases) {
    Pty pty(c.columns, c.rows);
    const std::unique_ptr<Terminal> terminal =
        make_ansi_terminal(pty.player_side, pty.player_side, false);
    const std::optional<WindowSize> size = terminal->window_size();
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(window_warning(*size), c.warning) << c.columns << "x" << c.rows;
  }
  PipeScreen pipe_screen;
  EXPECT_EQ(tty_window_size(pipe_screen.out[1]), std::nullopt);
}

TEST(AnsiTerminal, EditsLinesInRawModeAndRestoresTheTerminalAtTheEnd) {
  Pty pty;
  const tcflag_t before = pty.local_modes();
  {
    auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, true);
    EXPECT_TRUE(terminal->echoes_input());
    EXPECT_EQ(pty.local_modes() & (ICANON | ECHO), 0u);
    EXPECT_NE(pty.local_modes() & ISIG, 0u);

    // Two lines typed ahead in one burst, with the editing keys.
    send(pty.keyboard,
         "GET AXX\x7f"
         "E\r"
         "KILL 99\x1b[D\x1b[C\r");
    EXPECT_EQ(terminal->read_line(255, 14, 7), "GET AXE");
    EXPECT_EQ(terminal->read_line(255, 14, 7), "KILL 9");
    terminal->flush();  // the end of a line goes out with its answer
    EXPECT_EQ(drain(pty.keyboard),
              "\x1b[0;37;40mGET AXX\x1b[20G\x1b[KE"
              "KILL 99\x1b[20G\x1b[K");

    // A lone Escape: the next key comes well after it.
    std::thread typist([&] {
      send(pty.keyboard, "BOB\x1b");
      std::this_thread::sleep_for(300ms);
      send(pty.keyboard, "ANN\r");
    });
    EXPECT_EQ(terminal->read_line(255, 1, 14), "ANN");
    typist.join();
    terminal->flush();
    EXPECT_EQ(drain(pty.keyboard), "\x1b[0;93;40mBOB\x1b[3G\x1b[K\x1b[2G\x1b[K\x1b[1G\x1b[KANN");

    // Ctrl-D inside a line is ignored; on an empty line it ends the input for good.
    send(pty.keyboard, "ab\x04\x7f\x7f\x04");
    EXPECT_EQ(terminal->read_line(255, 1, 7), std::nullopt);
    EXPECT_EQ(terminal->read_line(255, 1, 7), std::nullopt);
  }
  EXPECT_EQ(pty.local_modes(), before);
}

TEST(AnsiTerminal, EscapeIsToldByTheBytesNotByTheirTiming) {
  Pty pty;
  auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, false);
  // An arrow key whose bytes come apart, as over a slow link: still a key, never text.
  std::thread slow_link([&] {
    send(pty.keyboard, "ABX\x1b[");
    std::this_thread::sleep_for(300ms);
    send(pty.keyboard, "1;");
    std::this_thread::sleep_for(300ms);
    send(pty.keyboard, "5DC\x1bO");  // Ctrl-Left, ignored; then the next one splits
    std::this_thread::sleep_for(300ms);
    send(pty.keyboard, "D\r");
  });
  EXPECT_EQ(terminal->read_line(255, 1, 7), "ABX");
  slow_link.join();
  // A key soon after a lone Escape is kept.
  std::thread quick([&] {
    send(pty.keyboard, "BOB\x1b");
    std::this_thread::sleep_for(20ms);
    send(pty.keyboard, "ANN\r");
  });
  EXPECT_EQ(terminal->read_line(255, 1, 7), "ANN");
  quick.join();
}

TEST(AnsiTerminal, AHangUpEndsTheInput) {
  Pty pty;
  auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, false);
  send(pty.keyboard, "ABC");
  drain(pty.keyboard, 50);
  close(pty.keyboard);
  pty.keyboard = -1;
  EXPECT_EQ(terminal->read_line(255, 1, 7), std::nullopt);
}

// Runs `child` in a forked process on the pty and returns its pid once it has reached its read
// (it writes one byte to `ready` first).
template <typename Child>
pid_t start_child(Child child) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    child(ready[1]);
    _exit(0);
  }
  close(ready[1]);
  pollfd in{ready[0], POLLIN, 0};
  EXPECT_EQ(poll(&in, 1, 5000), 1) << "the child did not start";
  char byte = 0;
  EXPECT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  return pid;
}

// Waits (at most five seconds) for the child to change; returns its status, or -1.
int wait_for(pid_t pid, int options) {
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, options | WNOHANG);
    if (got == pid) return status;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(AnsiTerminal, ASignalRestoresTheTerminalEndsTheRowAndEndsTheProgramAsTheSignalWould) {
  // The crash signals as well: the terminal is left usable under `sh -c` or a launcher, and the
  // status (and a core dump, were one allowed here) is the signal's own.
  for (const int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    Pty pty;
    const pid_t pid = start_child([&](int ready) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, true);
      terminal->write("P>", 7);
      terminal->flush();
      send(ready, "!");
      terminal->read_line(255, 3, 7);
    });
    EXPECT_FALSE(pty.cooked());
    kill(pid, signal_number);
    const int status = wait_for(pid, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(pty.cooked());
    // The shell's next text goes on a row of its own, in its own colours.
    EXPECT_EQ(drain(pty.keyboard), "\x1b[0;37;40mP>\x1b[0m\r\n");
  }
}

TEST(AnsiTerminal, CtrlZRestoresTheTerminalAndContinuingGoesBackToRawMode) {
  Pty pty;
  const pid_t pid = start_child([&](int ready) {
    setpgid(0, 0);  // a job of its own, as a shell would start it, so that it can stop
    auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, true);
    terminal->write("P>", 7);
    terminal->flush();
    send(ready, "!");
    const auto line = terminal->read_line(255, 3, 7);
    terminal->write("!", 7);
    terminal.reset();
    _exit(line == "LOOK" ? 0 : 1);
  });
  EXPECT_FALSE(pty.cooked());
  send(pty.keyboard, "LO");
  std::this_thread::sleep_for(100ms);
  kill(pid, SIGTSTP);
  const int stopped = wait_for(pid, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_TRUE(pty.cooked());
  EXPECT_EQ(drain(pty.keyboard), "\x1b[0;37;40mP>LO\x1b[0m\r\n");

  kill(pid, SIGCONT);
  for (int i = 0; i < 500 && pty.cooked(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(pty.cooked());
  send(pty.keyboard, "OX\x1b[DK\r");
  const int status = wait_for(pid, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the line typed around the stop was lost";
  EXPECT_TRUE(pty.cooked());
  // The shell had the screen meanwhile: the prompt's row and the line are drawn again on the
  // cursor's row, with the colour set anew first (the erase leaves black), before the keys
  // typed after the continue.
  EXPECT_EQ(drain(pty.keyboard),
            "\x1b[0;37;40m\r\x1b[JP>LO"
            "OX\x1b[6G\x1b[KK!\r\n\x1b[0m");
}

TEST(AnsiTerminal, AContinueWithoutAStopDrawsTheWrappedLineOverItself) {
  Pty pty;
  const pid_t pid = start_child([&](int ready) {
    auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, false);
    terminal->write("P>", 7);
    terminal->flush();
    send(ready, "!");
    const auto line = terminal->read_line(255, 3, 7);
    terminal.reset();
    _exit(line == std::string(80, 'x') ? 0 : 1);
  });
  send(pty.keyboard, std::string(79, 'x'));  // over the end of the prompt's row
  EXPECT_EQ(drain(pty.keyboard), "P>" + std::string(78, 'x') + "\r\nx");
  kill(pid, SIGCONT);
  // Up to the row where the input starts, not a second copy of it below the first.
  EXPECT_EQ(drain(pty.keyboard), "\x1b[1A\r\x1b[JP>" + std::string(78, 'x') + "\r\nx");
  send(pty.keyboard, "x\r");
  const int status = wait_for(pid, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(AnsiTerminal, AResizeBelow80By25IsSaidOnARowBeforeTheNextPrompt) {
  Pty pty;
  const pid_t pid = start_child([&](int ready) {
    auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, true);
    terminal->write("P>", 7);
    terminal->flush();
    send(ready, "!");
    terminal->read_line(255, 3, 7);
    terminal->line_feed();
    terminal->write("P>", 7);
    terminal->read_line(255, 3, 7);
  });
  // The window changes while the first line is being typed.
  send(pty.keyboard, "L");
  std::string screen;
  for (int i = 0; i < 250 && screen.find("P>L") == std::string::npos; ++i) {
    screen += drain(pty.keyboard, 20);
  }
  EXPECT_EQ(screen, "\x1b[0;37;40mP>L");
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 60;
  ioctl(pty.player_side, TIOCSWINSZ, &small);
  kill(pid, SIGWINCH);
  send(pty.keyboard, "\r");
  // The prompt, then in its place the warning and below it the prompt again.
  const std::string expected =
      "\r\nP>\r\x1b[K\x1b[0;91;40mThe game needs 80x25; this window is 60x20.\r\n\x1b[0;37;40mP>";
  screen.clear();
  for (int i = 0; i < 250 && screen.size() < expected.size(); ++i)
    screen += drain(pty.keyboard, 20);
  EXPECT_EQ(screen, expected);
  send(pty.keyboard, "\x04");
  EXPECT_TRUE(WIFEXITED(wait_for(pid, 0)));
  EXPECT_EQ(screen, expected);
}

TEST(AnsiTerminal, AHangUpInTheEndSequenceEndsTheInputAndThenTheProgram) {
  for (const int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    Pty pty;
    int entered[2];
    ASSERT_EQ(pipe(entered), 0);
    const pid_t pid = start_child([&](int ready) {
      auto terminal = make_ansi_terminal(pty.player_side, pty.player_side, true);
      TtySession::end_sequence_begins();
      terminal->write("Press RETURN", 7);
      terminal->flush();
      send(ready, "!");
      // The game goes on to enter its result, as at the end of a pipe.
      if (terminal->read_line(255, 13, 7) == std::nullopt &&
          terminal->read_line(255, 13, 7) == std::nullopt) {
        send(entered[1], "entered");
      }
      terminal.reset();
      TtySession::end_by_held_signal();
    });
    close(entered[1]);
    kill(pid, signal_number);
    const int status = wait_for(pid, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(drain(entered[0], 0), "entered");
    EXPECT_TRUE(pty.cooked());
    close(entered[0]);
  }
}

}  // namespace
}  // namespace marrowen
