#include "web/web_terminal.h"

#include <array>

#include "console/ansi_stream.h"
#include "console/line_editor.h"
#include "web/web_calls.h"

namespace marrowen {

namespace {

// The bytes of a key's escape sequence arrive from the widget in one piece; an Escape with
// nothing after it for this long was the Escape key itself.
constexpr int kEscapeWaitMs = 50;

class WebTerminal : public Terminal {
 public:
  explicit WebTerminal(bool colour) : stream_(colour) {}
  ~WebTerminal() override;
  WebTerminal(const WebTerminal&) = delete;
  WebTerminal& operator=(const WebTerminal&) = delete;

  void write(std::string_view text, int colour) override {
    if (text.empty()) return;
    stream_.write(text, colour);
    row_started_ = true;
  }
  void line_feed() override {
    stream_.line_feed();
    row_started_ = false;
  }
  void clear() override {
    stream_.clear();
    row_started_ = false;
  }
  void move_to(int row, int column) override {
    stream_.move_to(row, column);
    row_started_ = true;
  }
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return true; }
  void flush() override;

 private:
  static constexpr int kTimedOut = -1;
  static constexpr int kEnded = -2;
  // The next typed byte, kTimedOut when `wait_ms` (if not negative) passes first, or kEnded.
  int next_byte(int wait_ms);

  AnsiStream stream_;
  bool row_started_ = false;
  bool input_ended_ = false;

  std::array<unsigned char, 256> typed_{};
  size_t typed_next_ = 0;
  size_t typed_end_ = 0;
};

WebTerminal::~WebTerminal() {
  if (row_started_) stream_.line_feed();
  stream_.reset_attributes();
  flush();
}

void WebTerminal::flush() {
  if (stream_.size() == 0) return;
  marrowen_show(stream_.bytes().data(), static_cast<int>(stream_.size()));
  stream_.clear_bytes();
}

std::optional<std::string> WebTerminal::read_line(size_t max_chars, int column, int colour) {
  flush();
  if (input_ended_) return std::nullopt;
  marrowen_line_wanted();
  LineEditor editor(max_chars, column);
  for (;;) {
    const int byte = next_byte(editor.in_escape() ? kEscapeWaitMs : -1);
    LineEditor::Step step = LineEditor::Step::kReading;
    if (byte == kEnded) {
      step = LineEditor::Step::kInputEnded;
    } else if (byte == kTimedOut) {
      editor.time_out();
    } else {
      step = editor.feed(static_cast<unsigned char>(byte));
    }
    const std::string echo = editor.take_echo();
    if (!echo.empty()) {
      stream_.set_colour(colour);
      stream_.raw(echo);
    }
    // A burst of keys (a paste) is shown at once. The end of the line goes out with the answer:
    // the widget draws the first write after a key at once, and later ones only after a timer.
    if (step == LineEditor::Step::kInputEnded ||
        (step == LineEditor::Step::kReading && typed_next_ == typed_end_)) {
      flush();
    }
    if (step == LineEditor::Step::kLineEnded) {
      row_started_ = true;  // the Console ends the row
      return editor.text();
    }
    if (step == LineEditor::Step::kInputEnded) {
      input_ended_ = true;
      return std::nullopt;
    }
  }
}

int WebTerminal::next_byte(int wait_ms) {
  while (typed_next_ == typed_end_) {
    const int taken = marrowen_take_keys(typed_.data(), static_cast<int>(typed_.size()));
    if (taken > 0) {
      typed_next_ = 0;
      typed_end_ = static_cast<size_t>(taken);
      break;
    }
    const int woken = marrowen_wait_for_keys(wait_ms);
    if (woken == 0) return kTimedOut;
    if (woken < 0) return kEnded;
  }
  return typed_[typed_next_++];
}

}  // namespace

std::unique_ptr<Terminal> make_web_terminal(bool colour) {
  return std::make_unique<WebTerminal>(colour);
}

}  // namespace marrowen
