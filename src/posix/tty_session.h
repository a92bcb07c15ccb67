// Puts the player's terminal in raw mode for the editor and makes sure it comes back. While a
// TtySession with raw input lives, the input terminal has ICANON and ECHO off (ISIG stays on, so
// Ctrl-C and Ctrl-Z still signal) and reads return at every key. Every way out restores the
// terminal's own settings, resets the screen attributes and ends a row the game left open, so
// that the shell's next text starts a row of its own: the end of the session, SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE and the crash signals SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL
// (which are then raised again with their default action, so the exit status and any core dump
// are the usual ones). Ctrl-Z does the same before the program stops, and raw mode comes back
// when it is continued in the foreground. (The window's size is asked for at every prompt, so
// no handler waits for its changes.)
//
// The signal handlers need a view of the session outside any object, so there can be only one
// live session at a time; a second one made meanwhile changes nothing and handles no signal.
#pragma once

#include <string_view>

namespace marrowen {

// True when the keys of `in_fd` are best read one by one with the game's own echo: the input is
// a terminal, and the output is that screen or a pipe (whose reader, `tee` say, shows it). Into
// a file the terminal's own line mode shows the keys instead.
bool reads_keys_itself(int in_fd, int out_fd);

class TtySession {
 public:
  struct Setup {
    bool raw_input = false;  // put `in_fd` in raw mode (when it is a terminal)
    // Write ESC[0m to `out_fd` on the way out (not when colour is off: then no escape byte is
    // written at all).
    bool reset_attributes = false;
    // What ends an open row on the way out.
    std::string_view row_end = "\r\n";
  };

  TtySession(int in_fd, int out_fd, Setup setup);
  ~TtySession();
  TtySession(const TtySession&) = delete;
  TtySession& operator=(const TtySession&) = delete;

  // True when the input is a terminal in raw mode under this session.
  bool raw() const { return owner_ && raw_input_; }

  // True once after the program was stopped and continued: the screen attributes were reset
  // meanwhile, so the next text must set its colour again.
  static bool attributes_lost();
  // True once after the program was continued. With a raw input a stop and a continue also end
  // a waiting read with EINTR, so that the editor can show its line again at once.
  static bool continued();
  // True once after a stop by Ctrl-Z: the shell had the screen and its cursor is on a row of its
  // own. A continue without such a stop (SIGSTOP, or SIGCONT alone) leaves the game's rows as
  // they were.
  static bool shell_had_screen();
  // Whether the screen's cursor stands on a row the game has begun, to be ended on the way out.
  static void set_row_open(bool open);

  // Handles SIGINT, SIGTERM, SIGHUP and SIGQUIT from now on whatever the input is (a pipe, a
  // FIFO, a file or a terminal), so that the rule of end_sequence_begins() holds for all of them;
  // a session made later takes these signals over and gives them back. `input_fd` is the input
  // that such a signal ends. Before the end sequence they end the program at once, as by default.
  static void handle_ending_signals(int input_fd);
  // From the start of the end sequence on, SIGHUP, SIGTERM, SIGINT and SIGQUIT count as the end
  // of the input: the game enters its result as it would at the end of a pipe (a signal that
  // comes while the file is being updated waits for the update), then end_by_held_signal() ends
  // the program by the signal, with its usual status.
  static void end_sequence_begins();
  // True once such a signal has come during the end sequence: a wait for the high-score file's
  // lock then ends.
  static bool ending_signal_held();
  // Raises the signal held back since the end sequence began, if one came; call once the game
  // and its terminal are done.
  static void end_by_held_signal();

 private:
  bool owner_ = false;
  bool raw_input_ = false;
};

}  // namespace marrowen
