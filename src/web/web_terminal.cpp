#include "web/web_terminal.h"

#include <array>

#include "console/editing_terminal.h"
#include "web/web_calls.h"

namespace marrowen {

namespace {

// The widget hands on the bytes of a key's escape sequence in one piece, so an Escape with
// nothing after it is told sooner than on a terminal, where a sequence may come split.
constexpr int kEscapeWaitMs = 50;

class PageKeys : public KeySource {
 public:
  Key next(int wait_ms) override;
  bool typed_ahead() const override { return next_ != end_; }
  // Tells the page that the game has drawn a prompt (it speaks the answer and times it).
  void line_begins() override { marrowen_line_wanted(); }

 private:
  std::array<unsigned char, 256> typed_{};
  size_t next_ = 0;
  size_t end_ = 0;
};

KeySource::Key PageKeys::next(int wait_ms) {
  while (next_ == end_) {
    const int taken = marrowen_take_keys(typed_.data(), static_cast<int>(typed_.size()));
    if (taken > 0) {
      next_ = 0;
      end_ = static_cast<size_t>(taken);
      break;
    }
    const int woken = marrowen_wait_for_keys(wait_ms);
    if (woken == 0) return {Event::kNoByte};
    if (woken < 0) return {Event::kEnded};
  }
  return {Event::kByte, typed_[next_++]};
}

class PageScreen : public TerminalScreen {
 public:
  void write(std::string_view bytes) override {
    marrowen_show(bytes.data(), static_cast<int>(bytes.size()));
  }
};

}  // namespace

std::unique_ptr<Terminal> make_web_terminal(bool colour) {
  return std::make_unique<EditingTerminal>(
      std::make_unique<PageScreen>(), std::make_unique<PageKeys>(),
      EditingTerminal::Setup{.colour = colour, .escape_wait_ms = kEscapeWaitMs});
}

}  // namespace marrowen
