// The keys of the Windows console as the game reads them: the console's input records turned
// into the line editor's bytes (arrows, Escape, characters beyond U+FFFF, repeats, key releases)
// and Ctrl-Z then Enter as the end of the input.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "windows/console_terminal.h"

namespace marrowen {
namespace {

using Records = std::vector<INPUT_RECORD>;

// Builds one key event. Arrow keys pass 0 as the unit, so only the virtual key code tells them
// apart.
INPUT_RECORD key(wchar_t unit, WORD virtual_key = 0, bool down = true, WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = unit;
  return record;
}

// One key press per UTF-16 unit, with no releases, so a character beyond U+FFFF arrives as two
// records.
Records typed(std::wstring_view text) {
  Records records;
  for (const wchar_t unit : text) records.push_back(key(unit));
  return records;
}

Records operator+(Records a, const Records& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Records kEnter = {key(L'\r', VK_RETURN)};
const Records kLeft = {key(0, VK_LEFT)};
const Records kUp = {key(0, VK_UP)};
const Records kEscape = {key(0x1b, VK_ESCAPE)};
const Records kBackspace = {key(0x08, VK_BACK)};
const Records kCtrlZ = {key(0x1a, 'Z')};

// The lines a game reads from these keys, one console read per record, until the input ends.
std::vector<std::optional<std::string>> lines_from(const Records& records, size_t reads) {
  size_t next = 0;
  // Hands over a single record per call, so a surrogate pair is split between two reads. False
  // reports the end of the input.
  auto source = [&](Records& batch) {
    if (next == records.size()) return false;
    batch.push_back(records[next++]);
    return true;
  };
  // The NUL device takes whatever the terminal draws; only the returned lines are checked.
  const HANDLE screen = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<std::optional<std::string>> lines;
  {
    // The inner scope destroys the terminal before its screen handle is closed.
    const auto terminal = make_key_terminal(source, screen, true);
    for (size_t i = 0; i < reads; ++i) lines.push_back(terminal->read_line(80, 1, 7));
  }
  CloseHandle(screen);
  return lines;
}

TEST(ConsoleKeys, RecordsBecomeTheLinesTheEditorKeeps) {
  using Lines = std::vector<std::optional<std::string>>;
  // 0x10000 + (0x3d << 10) + 0x200 = 0x1F600. The final 0 is needed because the array is passed as
  // a NUL-terminated string.
  const wchar_t grinning[] = {0xd83d, 0xde00, 0};  // U+1F600 as a surrogate pair
  struct Case {
    const char* what;
    Records records;
    Lines lines;
  };
  // Left deletes here instead of moving: from GETZZ it takes one Z and Backspace the other. Escape
  // followed by [D would be the byte sequence of the Left arrow, so that case expects the two
  // characters as text, after AB has been cleared. In the first Ctrl-Z case the second read must
  // also give no line, although N and Enter are still waiting. An unfinished line such as GE is
  // not returned when the records run out.
  const Case cases[] = {
      {"Enter ends a line", typed(L"GET") + kEnter, {"GET"}},
      {"Backspace and Left delete", typed(L"GETZZ") + kLeft + kBackspace + kEnter, {"GET"}},
      {"a lone Escape clears the line", typed(L"AB") + kEscape + typed(L"C") + kEnter, {"C"}},
      {"the Escape key starts no sequence, however soon the next key comes",
       typed(L"AB") + kEscape + typed(L"[D") + kEnter,
       {"[D"}},
      {"Up recalls the line before", typed(L"GET") + kEnter + kUp + kEnter, {"GET", "GET"}},
      {"key releases and other events are not keys",
       Records{key(L'x', 0, false)} + typed(L"N") + kEnter,
       {"N"}},
      {"a held key repeats", Records{key(L'x', 0, true, 3)} + kEnter, {"xxx"}},
      {"characters beyond ASCII as UTF-8",
       typed(L"Zo\u00eb ") + typed(grinning) + kEnter,
       {"Zo\xc3\xab \xf0\x9f\x98\x80"}},
      {"Ctrl-Z then Enter on an empty line ends the input",
       kCtrlZ + kEnter + typed(L"N") + kEnter,
       {std::nullopt, std::nullopt}},
      {"Ctrl-Z then another key is taken back", kCtrlZ + typed(L"N") + kEnter, {"N"}},
      {"Ctrl-Z inside a line is no end", typed(L"N") + kCtrlZ + kEnter, {"N"}},
      {"Ctrl-D on an empty line ends the input", Records{key(0x04, 'D')}, {std::nullopt}},
      {"the end of the records ends the input", typed(L"GE"), {std::nullopt}},
  };
  for (const Case& c : cases) {
    // The number of expected lines sets the number of reads, so a case that checks what follows a
    // line or the end of the input lists two results.
    EXPECT_EQ(lines_from(c.records, c.lines.size()), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace marrowen
