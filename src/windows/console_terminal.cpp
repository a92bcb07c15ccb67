#include "windows/console_terminal.h"

#include <deque>
#include <string>

#include "console/editing_terminal.h"
#include "windows/handle_stream.h"
#include "windows/wide_text.h"

namespace marrowen {

namespace {

// The console's key records as the bytes a terminal sends: characters as UTF-8, the arrows as
// their escape sequences. The console reports whole keys, so the Escape key is known for what it
// is and waits for nothing.
class ConsoleKeys : public KeySource {
 public:
  explicit ConsoleKeys(ConsoleRecordSource records) : records_(std::move(records)) {}
  Key next(int wait_ms) override;
  bool typed_ahead() const override { return !keys_.empty(); }

 private:
  // Stands after the byte of the Escape key: no sequence follows it.
  static constexpr int kEscapeKeyEnds = -1;
  // Turns the console's input records into keys until there is at least one; false at the end
  // of the input.
  bool read_keys();
  void add_keys(std::string_view bytes, WORD repeat);

  ConsoleRecordSource records_;
  std::deque<int> keys_;        // typed ahead of the line being edited
  wchar_t high_surrogate_ = 0;  // the first half of a character beyond U+FFFF
  bool ended_ = false;
};

KeySource::Key ConsoleKeys::next(int wait_ms) {
  for (;;) {
    if (keys_.empty()) {
      if (ended_) return {Event::kEnded};
      // Keys come whole: nothing more of one is on its way.
      if (wait_ms >= 0) return {Event::kNoByte};
      if (!read_keys()) {
        ended_ = true;
        return {Event::kEnded};
      }
    }
    const int key = keys_.front();
    keys_.pop_front();
    if (key != kEscapeKeyEnds) return {Event::kByte, static_cast<unsigned char>(key)};
    if (wait_ms >= 0) return {Event::kNoByte};
  }
}

bool ConsoleKeys::read_keys() {
  std::vector<INPUT_RECORD> records;
  while (keys_.empty()) {
    records.clear();
    if (!records_(records)) return false;
    for (const INPUT_RECORD& record : records) {
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      if (!key.bKeyDown) continue;
      const WORD repeat = key.wRepeatCount == 0 ? 1 : key.wRepeatCount;
      const wchar_t unit = key.uChar.UnicodeChar;
      if (key.wVirtualKeyCode == VK_LEFT) {
        add_keys("\x1b[D", repeat);
      } else if (key.wVirtualKeyCode == VK_UP) {
        add_keys("\x1b[A", repeat);
      } else if (key.wVirtualKeyCode == VK_DOWN) {
        add_keys("\x1b[B", repeat);
      } else if (key.wVirtualKeyCode == VK_ESCAPE) {
        for (WORD r = 0; r < repeat; ++r) keys_.insert(keys_.end(), {0x1b, kEscapeKeyEnds});
      } else if (unit >= 0xd800 && unit <= 0xdbff) {
        high_surrogate_ = unit;
      } else if (unit >= 0xdc00 && unit <= 0xdfff) {
        if (high_surrogate_ != 0) {
          const wchar_t pair[] = {high_surrogate_, unit};
          add_keys(utf8_from_wide({pair, 2}), repeat);
        }
        high_surrogate_ = 0;
      } else if (unit != 0) {
        high_surrogate_ = 0;
        add_keys(utf8_from_wide({&unit, 1}), repeat);
      }
    }
  }
  return true;
}

void ConsoleKeys::add_keys(std::string_view bytes, WORD repeat) {
  for (WORD r = 0; r < repeat; ++r) {
    for (const char byte : bytes) keys_.push_back(static_cast<unsigned char>(byte));
  }
}

class ConsoleScreen : public TerminalScreen {
 public:
  explicit ConsoleScreen(HANDLE out) : out_(out) {}
  // What a closed console or pipe does not take is lost, with everything after it.
  void write(std::string_view bytes) override {
    if (!failure_) failure_ = write_whole(out_, bytes);
  }
  Failure failure() const override { return failure_; }

 private:
  HANDLE out_;
  Failure failure_;
};

EditingTerminal::Setup console_setup(bool colour) {
  return {.colour = colour, .ctrl_z_ends_input = true};
}

}  // namespace

std::unique_ptr<Terminal> make_console_terminal(const ConsoleSession& session, HANDLE in,
                                                HANDLE out, bool colour) {
  auto screen = std::make_unique<ConsoleScreen>(out);
  if (!session.raw_input()) {
    return std::make_unique<EditingTerminal>(
        std::move(screen),
        std::make_unique<BufferedLineSource>(std::make_unique<HandleByteSource>(in)),
        console_setup(colour));
  }
  ConsoleRecordSource records = [in](std::vector<INPUT_RECORD>& read) {
    read.resize(64);
    DWORD count = 0;
    if (!ReadConsoleInputW(in, read.data(), static_cast<DWORD>(read.size()), &count)) {
      return false;
    }
    read.resize(count);
    return true;
  };
  return make_key_terminal(std::move(records), out, colour);
}

std::unique_ptr<Terminal> make_key_terminal(ConsoleRecordSource records, HANDLE out, bool colour) {
  return std::make_unique<EditingTerminal>(std::make_unique<ConsoleScreen>(out),
                                           std::make_unique<ConsoleKeys>(std::move(records)),
                                           console_setup(colour));
}

}  // namespace marrowen
