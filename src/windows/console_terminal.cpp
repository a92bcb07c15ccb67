#include "windows/console_terminal.h"

#include <deque>
#include <string>

#include "console/ansi_stream.h"
#include "console/line_editor.h"
#include "console/line_source.h"
#include "windows/handle_stream.h"
#include "windows/wide_text.h"

namespace marrowen {

namespace {

// Output is written out at the latest when this much has gathered.
constexpr size_t kOutputLimit = 1 << 16;
constexpr int kLastColumn = 80;
constexpr int kCtrlZ = 0x1a;

class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal(bool raw_input, ConsoleRecordSource records, HANDLE in, HANDLE out, bool colour)
      : raw_input_(raw_input),
        records_(std::move(records)),
        out_(out),
        output_(colour),
        lines_(std::make_unique<HandleByteSource>(in)) {}
  ~ConsoleTerminal() override;
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  void write(std::string_view text, int colour) override;
  void line_feed() override;
  void clear() override;
  void move_to(int row, int column) override;
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return raw_input_; }
  void flush() override;

 private:
  // A key for the editor: a byte, or the Escape key on its own (the console tells the key
  // itself, so no wait is needed to tell it from the start of a sequence).
  static constexpr int kLoneEscape = -1;
  static constexpr int kEnded = -2;
  int next_key();
  // Turns the console's input records into keys until there is at least one; false at the end
  // of the input.
  bool read_keys();
  void add_keys(std::string_view bytes, WORD repeat);
  void add_character(std::wstring_view units, WORD repeat);
  std::optional<std::string> edit_line(size_t max_chars, int column, int colour);

  bool raw_input_;
  ConsoleRecordSource records_;
  HANDLE out_;
  AnsiStream output_;
  bool row_started_ = false;
  BufferedLineSource lines_;  // when the keys cannot be read one by one
  LineHistory history_;

  std::deque<int> keys_;        // typed ahead of the line being edited
  wchar_t high_surrogate_ = 0;  // the first half of a character beyond U+FFFF
  bool input_ended_ = false;
};

ConsoleTerminal::~ConsoleTerminal() {
  // The shell's prompt goes on a fresh row, in the console's own colours.
  if (row_started_) output_.line_feed();
  output_.reset_attributes();
  flush();
}

void ConsoleTerminal::write(std::string_view text, int colour) {
  if (text.empty()) return;
  output_.write(text, colour);
  row_started_ = true;
  if (output_.size() >= kOutputLimit) flush();
}

void ConsoleTerminal::line_feed() {
  output_.line_feed();
  row_started_ = false;
}

void ConsoleTerminal::clear() {
  output_.clear();
  row_started_ = false;
}

void ConsoleTerminal::move_to(int row, int column) {
  output_.move_to(row, column);
  row_started_ = true;
}

void ConsoleTerminal::flush() {
  write_whole(out_, output_.bytes());  // what a closed console or pipe does not take is lost
  output_.clear_bytes();
}

std::optional<std::string> ConsoleTerminal::read_line(size_t max_chars, int column, int colour) {
  flush();
  if (raw_input_) return edit_line(max_chars, column, colour);
  return lines_.read_line(max_chars);
}

std::optional<std::string> ConsoleTerminal::edit_line(size_t max_chars, int column, int colour) {
  if (input_ended_) return std::nullopt;
  LineEditor editor(max_chars, column, &history_);
  // Ctrl-Z on an empty line, shown as ^Z where the row has room: Enter next ends the input, any
  // other key takes it back and counts as itself.
  bool ctrl_z = false;
  bool ctrl_z_shown = false;
  for (;;) {
    const int key = next_key();
    LineEditor::Step step = LineEditor::Step::kReading;
    const bool after_ctrl_z = ctrl_z;
    if (ctrl_z) {
      if (ctrl_z_shown) output_.raw("\b\b  \b\b");
      ctrl_z = false;
      ctrl_z_shown = false;
    }
    if (key == kEnded || (after_ctrl_z && key == '\r')) {
      step = LineEditor::Step::kInputEnded;
    } else if (key == kLoneEscape) {
      editor.feed(0x1b);
      editor.time_out();
    } else if (key == kCtrlZ && editor.text().empty()) {
      ctrl_z = true;
      ctrl_z_shown = column < kLastColumn;
      if (ctrl_z_shown) output_.raw("^Z");
    } else {
      step = editor.feed(static_cast<unsigned char>(key));
    }
    const std::string echo = editor.take_echo();
    if (!echo.empty()) {
      output_.set_colour(colour);
      output_.raw(echo);
    }
    // A burst of keys (a paste) is shown at once.
    if (keys_.empty() || step != LineEditor::Step::kReading) flush();
    if (step == LineEditor::Step::kLineEnded) {
      row_started_ = true;  // the Console ends the row
      history_.add(editor.text());
      return editor.text();
    }
    if (step == LineEditor::Step::kInputEnded) {
      input_ended_ = true;
      return std::nullopt;
    }
  }
}

int ConsoleTerminal::next_key() {
  if (keys_.empty() && !read_keys()) return kEnded;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ConsoleTerminal::read_keys() {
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
      // The arrows as the sequences a terminal sends, so that the editor knows them.
      if (key.wVirtualKeyCode == VK_LEFT) {
        add_keys("\x1b[D", repeat);
      } else if (key.wVirtualKeyCode == VK_UP) {
        add_keys("\x1b[A", repeat);
      } else if (key.wVirtualKeyCode == VK_DOWN) {
        add_keys("\x1b[B", repeat);
      } else if (key.wVirtualKeyCode == VK_ESCAPE) {
        for (WORD r = 0; r < repeat; ++r) keys_.push_back(kLoneEscape);
      } else if (unit >= 0xd800 && unit <= 0xdbff) {
        high_surrogate_ = unit;
      } else if (unit >= 0xdc00 && unit <= 0xdfff) {
        if (high_surrogate_ != 0) {
          const wchar_t pair[] = {high_surrogate_, unit};
          add_character({pair, 2}, repeat);
        }
        high_surrogate_ = 0;
      } else if (unit != 0) {
        high_surrogate_ = 0;
        add_character({&unit, 1}, repeat);
      }
    }
  }
  return true;
}

void ConsoleTerminal::add_keys(std::string_view bytes, WORD repeat) {
  for (WORD r = 0; r < repeat; ++r) {
    for (const char byte : bytes) keys_.push_back(static_cast<unsigned char>(byte));
  }
}

void ConsoleTerminal::add_character(std::wstring_view units, WORD repeat) {
  add_keys(utf8_from_wide(units), repeat);
}

}  // namespace

std::unique_ptr<Terminal> make_console_terminal(const ConsoleSession& session, HANDLE in,
                                                HANDLE out, bool colour) {
  ConsoleRecordSource records = [in](std::vector<INPUT_RECORD>& read) {
    read.resize(64);
    DWORD count = 0;
    if (!ReadConsoleInputW(in, read.data(), static_cast<DWORD>(read.size()), &count)) {
      return false;
    }
    read.resize(count);
    return true;
  };
  return std::make_unique<ConsoleTerminal>(session.raw_input(), std::move(records), in, out,
                                           colour);
}

std::unique_ptr<Terminal> make_key_terminal(ConsoleRecordSource records, HANDLE out, bool colour) {
  return std::make_unique<ConsoleTerminal>(true, std::move(records), INVALID_HANDLE_VALUE, out,
                                           colour);
}

}  // namespace marrowen
