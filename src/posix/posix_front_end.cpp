#include "posix/posix_front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/line_source.h"
#include "console/plain_terminal.h"
#include "posix/ansi_terminal.h"
#include "posix/fd_stream.h"
#include "posix/games_group.h"
#include "posix/tty_line_input.h"
#include "posix/tty_session.h"

namespace marrowen {

namespace {

bool terminal_is_usable() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
         std::string_view(term) != "dumb";
}

// NO_COLOR set and not empty.
bool no_color_set() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace

PosixFrontEnd::PosixFrontEnd() {
  // Whatever the input is, a signal during the end sequence lets the result be entered first.
  TtySession::handle_ending_signals(STDIN_FILENO);
}

std::string PosixFrontEnd::default_scores_path() const {
  std::string shared = shared_table_path();
  return shared.empty() ? FrontEnd::default_scores_path() : shared;
}

FrontEnd::ScoreFiles PosixFrontEnd::score_files(const ProgramOptions& options) {
  ScoreFileChoice choice =
      choose_score_files(!options.scores_named && !options.agent, TtySession::ending_signal_held);
  score_files_ = std::move(choice.files);
  return {score_files_.get(), std::move(choice.path), std::move(choice.failure)};
}

std::unique_ptr<ByteSource> PosixFrontEnd::standard_input() {
  return std::make_unique<FdByteSource>(STDIN_FILENO);
}

std::unique_ptr<ByteSink> PosixFrontEnd::standard_output() {
  return std::make_unique<FdByteSink>(STDOUT_FILENO, false);
}

std::unique_ptr<ByteSink> PosixFrontEnd::open_transcript(const std::string& path, Failure& reason) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<FdByteSink>(fd, true);
}

std::unique_ptr<Terminal> PosixFrontEnd::open_terminal(ColourChoice colour) {
  if (colour == ColourChoice::kAlways) return make_ansi_terminal(STDIN_FILENO, STDOUT_FILENO, true);
  if (terminal_is_usable()) {
    return make_ansi_terminal(STDIN_FILENO, STDOUT_FILENO,
                              colour == ColourChoice::kAuto && !no_color_set());
  }
  // A player typing on a terminal sees each line once, however the output goes.
  if (isatty(STDIN_FILENO)) {
    TtyPlainStreams streams = make_tty_plain_streams(STDIN_FILENO, STDOUT_FILENO);
    return std::make_unique<PlainTerminal>(std::move(streams.input), std::move(streams.output));
  }
  // Standard input is read in blocks, so that the back end knows when a line is already there
  // and writes its output out only before a read that waits.
  return std::make_unique<PlainTerminal>(
      std::make_unique<BufferedLineSource>(std::make_unique<FdByteSource>(STDIN_FILENO)),
      std::make_unique<FdByteSink>(STDOUT_FILENO, false));
}

void PosixFrontEnd::end_sequence_begins() { TtySession::end_sequence_begins(); }

void PosixFrontEnd::game_over() { TtySession::end_by_held_signal(); }

}  // namespace marrowen
