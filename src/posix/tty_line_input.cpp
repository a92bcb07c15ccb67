#include "posix/tty_line_input.h"

#include <termios.h>
#include <unistd.h>

#include <string>

#include "console/editing_terminal.h"
#include "console/line_source.h"
#include "posix/fd_stream.h"
#include "posix/tty_ports.h"
#include "posix/tty_session.h"

namespace marrowen {

namespace {

// Set when the terminal's line mode ended the row of a typed line on the screen, until the next
// output.
struct RowEndedByTerminal {
  bool value = false;
};

// The output, without the game's end of a row that the terminal has ended already.
class LineModeSink : public ByteSink {
 public:
  LineModeSink(int fd, std::shared_ptr<RowEndedByTerminal> row_ended)
      : sink_(fd, false), row_ended_(std::move(row_ended)) {}
  void write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (row_ended_->value && bytes.front() == '\n') bytes.remove_prefix(1);
    row_ended_->value = false;
    if (!bytes.empty()) sink_.write(bytes);
  }
  Failure failure() const override { return sink_.failure(); }

 private:
  FdByteSink sink_;
  std::shared_ptr<RowEndedByTerminal> row_ended_;
};

// The bytes of a terminal in line mode without the escape sequences typed into the line: ESC
// `[` up to the final byte, ESC `O` and one more byte, or a lone ESC. The state goes on from
// one read to the next.
class EscapeDroppingSource : public ByteSource {
 public:
  EscapeDroppingSource(int fd, std::shared_ptr<RowEndedByTerminal> row_ended, bool echoes)
      : source_(fd), row_ended_(std::move(row_ended)), echoes_(echoes) {}

  size_t read(char* buffer, size_t size) override {
    for (;;) {
      const size_t n = source_.read(buffer, size);
      if (n == 0) return 0;
      // The terminal echoed the line end (Enter) with the keys.
      if (echoes_ && buffer[n - 1] == '\n') row_ended_->value = true;
      size_t kept = 0;
      for (size_t i = 0; i < n; ++i) {
        if (keep(static_cast<unsigned char>(buffer[i]))) buffer[kept++] = buffer[i];
      }
      if (kept > 0) return kept;
    }
  }

 private:
  enum class State { kText, kEscape, kControlSequence, kSingleShift };

  bool keep(unsigned char byte) {
    switch (state_) {
      case State::kText:
        break;
      case State::kEscape:
        state_ = byte == '['   ? State::kControlSequence
                 : byte == 'O' ? State::kSingleShift
                               : State::kText;
        if (state_ != State::kText) return false;
        break;  // the Escape stood alone; this byte is a key of its own
      case State::kSingleShift:
        state_ = State::kText;
        if (byte >= 0x40 && byte <= 0x7e) return false;
        break;
      case State::kControlSequence:
        if (byte >= 0x20 && byte <= 0x3f) return false;
        state_ = State::kText;
        if (byte >= 0x40 && byte <= 0x7e) return false;
        break;  // cut short (by the line end, say)
    }
    if (byte == 0x1b) {
      state_ = State::kEscape;
      return false;
    }
    return true;
  }

  FdByteSource source_;
  std::shared_ptr<RowEndedByTerminal> row_ended_;
  bool echoes_;
  State state_ = State::kText;
};

// The terminal shows what is typed in its line mode, on the screen that the game writes to.
bool terminal_shows_lines(int in_fd, int out_fd) {
  termios modes{};
  return isatty(out_fd) && tcgetattr(in_fd, &modes) == 0 && (modes.c_lflag & ECHO) != 0 &&
         (modes.c_lflag & ICANON) != 0;
}

// The terminal's line mode: the terminal edits and shows the line.
class LineModeInput : public LineInput {
 public:
  LineModeInput(int in_fd, int out_fd, std::shared_ptr<RowEndedByTerminal> row_ended)
      : session_(in_fd, out_fd, {false, false, "\n"}),
        shows_(terminal_shows_lines(in_fd, out_fd)),
        lines_(std::make_unique<EscapeDroppingSource>(in_fd, std::move(row_ended), shows_)) {}

  void prompt_row_open(bool open) override { TtySession::set_row_open(open); }
  std::optional<std::string> read_line(size_t max_chars) override {
    TtySession::set_row_open(true);  // the prompt stands on the row
    std::optional<std::string> line = lines_.read_line(max_chars);
    // The terminal ended the row with the typed line; at the end of the input it did not.
    TtySession::set_row_open(!line.has_value());
    return line;
  }
  bool shows_typed_line() const override { return shows_; }

 private:
  TtySession session_;
  bool shows_;
  BufferedLineSource lines_;
};

}  // namespace

TtyPlainStreams make_tty_plain_streams(int in_fd, int out_fd) {
  TtyPlainStreams streams;
  if (!isatty(out_fd) && reads_keys_itself(in_fd, out_fd)) {
    // Key by key, with the game's own echo into the output, without cursor control.
    streams.input = std::make_unique<EchoingLineInput>(
        std::make_unique<KeyReader>(in_fd),
        std::make_unique<TtyScreen>(in_fd, out_fd, TtySession::Setup{true, false, "\n"}));
    streams.output = std::make_unique<FdByteSink>(out_fd, false);
  } else {
    auto row_ended = std::make_shared<RowEndedByTerminal>();
    streams.input = std::make_unique<LineModeInput>(in_fd, out_fd, row_ended);
    streams.output = std::make_unique<LineModeSink>(out_fd, row_ended);
  }
  return streams;
}

}  // namespace marrowen
