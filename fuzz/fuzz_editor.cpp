// The line editor fed key bytes (wide characters, combining marks and the history of earlier
// lines included). Header bytes: the longest line (1 to 256 characters),
// the column where the typing starts (1 to 81), a byte value that stands for "no key came for
// a while" (the time out after an Escape) and one that stands for a redraw after the program was
// suspended; every other byte is a key. A new editor takes over after each line end.
//
// Besides the sanitizers' faults, the run stops when the editor breaks its contract:
//   - the line holds more characters than allowed, or a control character (C0 or C1);
//   - the echo, played on a model of an 80-column screen, puts the cursor anywhere but just
//     after the last character of the line (or at the start column for an empty line), writes
//     beyond column 80, moves above the prompt's row or sends a sequence it has no use for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/text_width.h"

namespace {

constexpr int kWidth = 80;

[[noreturn]] void broken() { __builtin_trap(); }

// After C2, the second byte of U+0080 to U+009F, the C1 controls.
bool is_c1_second_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 && byte <= 0x9f;
}

// The cursor of a screen with the usual pending wrap: after the last column is written the
// cursor stays on the row at "column 81" until the next character or line end.
struct ScreenModel {
  int row = 0;  // rows below the prompt's row
  int column = 1;

  void play(std::string_view echo) {
    for (size_t i = 0; i < echo.size(); ++i) {
      const auto byte = static_cast<unsigned char>(echo[i]);
      if (byte == 0x1b) {
        i = play_sequence(echo, i);
      } else if (byte == '\r') {
        column = 1;
      } else if (byte == '\n') {
        ++row;
      } else if (byte == '\b') {
        broken();  // the stream echo is for pipes, not for this screen
      } else if (!marrowen::is_utf8_continuation(byte)) {
        // A character with the continuation bytes after it.
        if (byte < 0x20 || byte == 0x7f) broken();
        // A C1 control, which some terminals take for the start of a sequence.
        if (byte == 0xc2 && i + 1 < echo.size() && is_c1_second_byte(echo[i + 1])) broken();
        const size_t from = i;
        while (i + 1 < echo.size() &&
               marrowen::is_utf8_continuation(static_cast<unsigned char>(echo[i + 1]))) {
          ++i;
        }
        const int width = marrowen::text_columns(echo.substr(from, i + 1 - from));
        if (column + width - 1 > kWidth) broken();
        column += width;
      }
    }
  }

  // ESC [ number final: G to a column, A up, K erase to the end of the row.
  size_t play_sequence(std::string_view echo, size_t at) {
    size_t i = at + 1;
    if (i >= echo.size() || echo[i] != '[') broken();
    int number = 0;
    bool has_number = false;
    for (++i; i < echo.size() && echo[i] >= '0' && echo[i] <= '9'; ++i) {
      number = number * 10 + (echo[i] - '0');
      if (number > 1000) broken();
      has_number = true;
    }
    if (i >= echo.size()) broken();
    if (!has_number) number = 1;
    switch (echo[i]) {
      case 'G':
        if (number < 1 || number > kWidth) broken();
        column = number;
        break;
      case 'A':
        row -= number;
        if (row < 0) broken();
        break;
      case 'K':
        if (has_number) broken();
        break;
      default:
        broken();
    }
    return i;
  }
};

// Where the cursor belongs after `text` typed from `start_column`: each character with the
// continuation bytes after it, a wide one that does not fit going on to the next row. A last
// character still awaiting bytes (`pending`) is not shown yet.
void expect_cursor_after(const ScreenModel& screen, int start_column, std::string_view text,
                         bool pending) {
  int row = 0;
  int column = start_column;
  for (size_t i = 0; i < text.size();) {
    size_t end = i + 1;
    while (end < text.size() &&
           marrowen::is_utf8_continuation(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    const int width = marrowen::text_columns(text.substr(i, end - i));
    if (end == text.size() && pending) break;
    if (width > 0 && column + width - 1 > kWidth) {
      ++row;
      column = 1;
    }
    column += width;
    i = end;
  }
  // After the last column, column 80 does as well as the pending wrap: the editor puts a line
  // end before the next character either way, and a deletion moves to column 80 by number.
  const bool column_matches =
      screen.column == column || (column == kWidth + 1 && screen.column == kWidth);
  if (screen.row != row || !column_matches) broken();
}

void check_line(const marrowen::LineEditor& editor, size_t max_chars) {
  const std::string& text = editor.text();
  if (marrowen::text_chars(text) > max_chars) broken();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) broken();
    if (byte == 0xc2 && i + 1 < text.size() && is_c1_second_byte(text[i + 1])) broken();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t max_chars = static_cast<size_t>(data[0]) + 1;
  const int start_column = data[1] % (kWidth + 1) + 1;
  const uint8_t silence = data[2];
  const uint8_t resume = data[3];

  // Finished lines go into a history, so that Up and Down bring them back.
  marrowen::LineHistory history;
  marrowen::LineEditor editor(max_chars, start_column, {&history});
  ScreenModel screen;
  screen.column = start_column;
  for (size_t i = 4; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == silence) {
      editor.time_out();
    } else if (byte == resume) {
      screen = ScreenModel{0, start_column};
      editor.redraw();
    } else {
      const marrowen::LineEditor::Step step = editor.feed(byte);
      if (step != marrowen::LineEditor::Step::kReading) {
        check_line(editor, max_chars);
        history.add(editor.text());
        editor = marrowen::LineEditor(max_chars, start_column, {&history});
        screen = ScreenModel{0, start_column};
        continue;
      }
    }
    screen.play(editor.take_echo());
    check_line(editor, max_chars);
    expect_cursor_after(screen, start_column, editor.text(), editor.char_pending());
  }
  return 0;
}
