#include "posix/tty_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "console/ansi_stream.h"

namespace marrowen {

namespace {

// Everything below is read by the signal handlers. The plain fields are set before the
// handlers are installed and do not change while they are.
int session_in_fd = -1;     // the terminal in raw mode, or -1
int session_input_fd = -1;  // the input, terminal or not
int session_out_fd = -1;
bool session_resets_attributes = false;
std::string_view session_row_end;
termios cooked_modes{};
termios raw_modes{};

volatile sig_atomic_t session_live = 0;
volatile sig_atomic_t want_raw = 0;  // raw mode wanted whenever the program is in the foreground
volatile sig_atomic_t raw_now = 0;
volatile sig_atomic_t lost_attributes = 0;
volatile sig_atomic_t was_continued = 0;
volatile sig_atomic_t was_stopped = 0;
volatile sig_atomic_t row_open = 0;
volatile sig_atomic_t hangups_end_input = 0;
volatile sig_atomic_t held_signal = 0;

constexpr std::array<int, 12> kHandledSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                                 SIGPIPE, SIGSEGV, SIGABRT, SIGBUS,
                                                 SIGFPE,  SIGILL,  SIGTSTP, SIGCONT};
std::array<struct sigaction, kHandledSignals.size()> previous_actions{};
std::array<bool, kHandledSignals.size()> installed{};
struct sigaction stop_action {};

// Only async-signal-safe calls from here to the end of the handlers.

bool in_foreground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group == -1 || group == getpgrp();
}

void enter_raw() {
  if (session_in_fd < 0 || !want_raw || raw_now || !in_foreground(session_in_fd)) return;
  if (tcsetattr(session_in_fd, TCSANOW, &raw_modes) == 0) raw_now = 1;
}

void put_out(std::string_view bytes) {
  const ssize_t written = write(session_out_fd, bytes.data(), bytes.size());
  static_cast<void>(written);  // nothing more can be done when the screen is gone
}

// `end_row`: the shell gets the screen now, so an open row is ended (after the reset, so that
// the shell's row has its own colours).
void put_terminal_back(bool end_row) {
  if (session_in_fd >= 0 && raw_now) {
    tcsetattr(session_in_fd, TCSANOW, &cooked_modes);
    raw_now = 0;
  }
  if (session_resets_attributes) put_out(kAnsiResetAttributes);
  if (end_row && row_open) {
    put_out(session_row_end);
    row_open = 0;
  }
}

void raise_with_default_action(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

// The input ends here and now: the terminal gets its modes back, and the input is /dev/null from
// now on, so that a waiting read (restarted after the handler) and every later one find its end.
void end_input() {
  want_raw = 0;
  put_terminal_back(false);
  const int null = open("/dev/null", O_RDONLY);
  if (null < 0) return;
  if (session_input_fd >= 0) dup2(null, session_input_fd);
  close(null);
}

// The signals that ask the program to end, rather than report a fault in it.
bool asks_to_end(int signal_number) {
  return signal_number == SIGHUP || signal_number == SIGTERM || signal_number == SIGINT ||
         signal_number == SIGQUIT;
}

void on_fatal_signal(int signal_number) {
  if (hangups_end_input && asks_to_end(signal_number)) {
    // The end sequence has begun: the signal counts as the end of the input, and the program
    // ends by it once the result is entered.
    const int saved_errno = errno;
    if (!held_signal) {
      held_signal = signal_number;
      end_input();
    }
    errno = saved_errno;
    return;
  }
  put_terminal_back(true);
  raise_with_default_action(signal_number);
}

void on_stop(int) {
  const int saved_errno = errno;
  put_terminal_back(true);
  lost_attributes = 1;
  was_stopped = 1;
  raise_with_default_action(SIGTSTP);  // the program stops here until it is continued
  sigaction(SIGTSTP, &stop_action, nullptr);
  enter_raw();  // when the stop was discarded (an orphaned process group), no SIGCONT comes
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  lost_attributes = 1;
  was_continued = 1;
  enter_raw();
  errno = saved_errno;
}

// `interrupt_reads`: a stop and a continue end a waiting read with EINTR, so that the editor
// can show its line again at once.
void install_handlers(bool interrupt_reads) {
  for (size_t i = 0; i < kHandledSignals.size(); ++i) {
    const int signal_number = kHandledSignals[i];
    const bool stops = signal_number == SIGTSTP || signal_number == SIGCONT;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = stops && interrupt_reads ? 0 : SA_RESTART;
    if (signal_number == SIGTSTP) {
      action.sa_handler = on_stop;
      stop_action = action;
    } else if (signal_number == SIGCONT) {
      action.sa_handler = on_continue;
    } else {
      action.sa_handler = on_fatal_signal;
    }
    installed[i] = false;
    if (sigaction(signal_number, nullptr, &previous_actions[i]) != 0) continue;
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (previous_actions[i].sa_handler == SIG_IGN && signal_number != SIGCONT) continue;
    installed[i] = sigaction(signal_number, &action, nullptr) == 0;
  }
}

void restore_handlers() {
  for (size_t i = 0; i < kHandledSignals.size(); ++i) {
    if (installed[i]) sigaction(kHandledSignals[i], &previous_actions[i], nullptr);
    installed[i] = false;
  }
}

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

void TtySession::handle_ending_signals(int input_fd) {
  session_input_fd = input_fd;
  for (const int signal_number : kEndingSignals) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = on_fatal_signal;
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &action, nullptr);
  }
}

bool TtySession::ending_signal_held() { return held_signal != 0; }

bool reads_keys_itself(int in_fd, int out_fd) {
  if (!isatty(in_fd)) return false;
  if (isatty(out_fd)) return true;
  struct stat out {};
  return fstat(out_fd, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode));
}

TtySession::TtySession(int in_fd, int out_fd, Setup setup) {
  if (session_live) return;
  owner_ = true;
  session_live = 1;
  session_out_fd = out_fd;
  session_resets_attributes = setup.reset_attributes;
  session_row_end = setup.row_end;
  session_in_fd = -1;
  session_input_fd = in_fd;
  row_open = 0;
  was_stopped = 0;
  if (setup.raw_input && isatty(in_fd) && tcgetattr(in_fd, &cooked_modes) == 0) {
    raw_modes = cooked_modes;
    raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw_modes.c_lflag |= ISIG;
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    session_in_fd = in_fd;
    raw_input_ = true;
  }
  install_handlers(raw_input_);
  want_raw = 1;
  enter_raw();
}

TtySession::~TtySession() {
  if (!owner_) return;
  want_raw = 0;
  // The terminal first, the handlers after: a signal in between only restores it once more. The
  // owner ends its own rows at the end.
  put_terminal_back(false);
  restore_handlers();
  session_in_fd = -1;
  session_live = 0;
}

bool TtySession::continued() {
  if (!was_continued) return false;
  was_continued = 0;
  return true;
}

void TtySession::end_sequence_begins() { hangups_end_input = 1; }

void TtySession::end_by_held_signal() {
  if (held_signal) raise_with_default_action(held_signal);
}

bool TtySession::shell_had_screen() {
  if (!was_stopped) return false;
  was_stopped = 0;
  return true;
}

void TtySession::set_row_open(bool open) { row_open = open ? 1 : 0; }

bool TtySession::attributes_lost() {
  if (!lost_attributes) return false;
  lost_attributes = 0;
  return true;
}

}  // namespace marrowen
