// The raw-mode line editor's keys, fed byte by byte: what the line keeps, and what the screen
// shows while it is edited (also when the text runs over the end of the prompt's row).
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marrowen {
namespace {

using Step = LineEditor::Step;

// Feeds `keys` and returns the kept text once a step other than kReading comes (or at the end).
struct Outcome {
  std::string text;
  Step step;
};

Outcome feed_all(LineEditor& editor, std::string_view keys) {
  Step step = Step::kReading;
  for (const char key : keys) {
    step = editor.feed(static_cast<unsigned char>(key));
    if (step != Step::kReading) break;
  }
  return {editor.text(), step};
}

TEST(LineEditor, KeysMakeTheLine) {
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {
      {"GET AXE\r", "GET AXE"},
      {"GET AXE\n", "GET AXE"},
      {"GETX\x7f\r", "GET"},                               // Backspace
      {"GETX\x08\r", "GET"},                               // Ctrl-H
      {"GETX\x1b[D\r", "GET"},                             // Left
      {"GETX\x1bOD\r", "GET"},                             // Left in cursor-key mode
      {"\x7f\x1b[DN\r", "N"},                              // nothing to delete
      {"GE\x1b[C\x1b[A\x1b[3~\x1b[1;5D\x1bOPT\r", "GET"},  // other keys' sequences ignored
      {"G\tE\x01T\x1bx\r", "GET"},                         // control keys and Alt-x ignored
      {"BOB\x1b\x1b[DANN\r", "ANN"},                       // Escape, then a sequence
      {"ab\004c\r", "abc"},                                // Ctrl-D inside a line
      {"AB\x1b[\r", "AB"},                                 // a sequence cut short by Enter
      {"Caf\xc3\xa9\x7f\r", "Caf"},                        // a UTF-8 character deleted whole
      {"\xc3\xa9\xe2\x82\xac\x7f\r", "\xc3\xa9"},
      {"lower case n\r", "lower case n"},
  };
  for (const auto& c : cases) {
    LineEditor editor(255, 1);
    const Outcome outcome = feed_all(editor, c.keys);
    EXPECT_EQ(outcome.step, Step::kLineEnded) << c.keys;
    EXPECT_EQ(outcome.text, c.text) << c.keys;
  }
}

TEST(LineEditor, CtrlDEndsTheInputOnlyOnAnEmptyLine) {
  LineEditor empty(255, 1);
  EXPECT_EQ(empty.feed(0x04), Step::kInputEnded);

  LineEditor emptied(255, 1);
  EXPECT_EQ(feed_all(emptied, "ab\x7f\x7f\x04").step, Step::kInputEnded);

  LineEditor typed(255, 1);
  EXPECT_EQ(feed_all(typed, "a\x04").step, Step::kReading);
}

TEST(LineEditor, ALoneEscapeClearsTheLineButASequenceCutShortIsDropped) {
  LineEditor lone(255, 1);
  feed_all(lone, "BOB\x1b");
  EXPECT_TRUE(lone.in_escape());
  lone.time_out();
  EXPECT_FALSE(lone.in_escape());
  EXPECT_EQ(feed_all(lone, "ANN\r").text, "ANN");

  LineEditor cut(255, 1);
  feed_all(cut, "AB\x1b[");
  cut.time_out();
  EXPECT_EQ(feed_all(cut, "C\r").text, "ABC");
}

TEST(LineEditor, AFullLineIgnoresFurtherKeysAndACharacterCountsAsOne) {
  LineEditor editor(255, 1);
  feed_all(editor, std::string(300, 'a'));
  EXPECT_EQ(editor.text(), std::string(255, 'a'));

  LineEditor wide(3, 1);
  EXPECT_EQ(feed_all(wide, "a\xc3\xa9\xe2\x82\xac\xc3\xa9x").text, "a\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(feed_all(wide, "\x7fx\r").text, "a\xc3\xa9x");
}

TEST(LineEditor, EchoShowsTheKeysAndErasesInPlace) {
  LineEditor editor(255, 14);
  feed_all(editor, "AB\x1b[C");
  EXPECT_EQ(editor.take_echo(), "AB");
  feed_all(editor, "\x7f");
  EXPECT_EQ(editor.take_echo(), "\x1b[15G\x1b[K");
  feed_all(editor, "\x7f\x7f\x04");  // the third finds nothing
  EXPECT_EQ(editor.take_echo(), "\x1b[14G\x1b[K");
  feed_all(editor, "\r");
  EXPECT_EQ(editor.take_echo(), "");  // the Console ends the row
}

// A tiny 80-column screen that understands the editor's echo, to check what the player sees.
// It has no automatic wrap: a character written past column 80 is a fault of the echo.
class TinyScreen {
 public:
  TinyScreen(int start_column) : column_(start_column) {
    rows_.push_back(std::string(static_cast<size_t>(start_column - 1), 'P'));
  }

  void show(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r') {
        column_ = 1;
      } else if (c == '\n') {
        if (++row_ == static_cast<int>(rows_.size())) rows_.emplace_back();
      } else if (c == '\x1b') {
        ASSERT_EQ(bytes[++i], '[');
        int number = 0;
        while (bytes[++i] >= '0' && bytes[i] <= '9') number = number * 10 + (bytes[i] - '0');
        switch (bytes[i]) {
          case 'G':
            column_ = number;
            break;
          case 'K':
            if (static_cast<int>(line().size()) >= column_) line().resize(column_ - 1u);
            break;
          case 'A':
            ASSERT_GT(row_, 0);
            --row_;
            break;
          default:
            FAIL() << "unexpected sequence ending in " << bytes[i];
        }
      } else {
        ASSERT_LE(column_, 80) << "written past the end of the row";
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) {
          line() += c;  // a continuation byte goes with its character
          continue;
        }
        while (static_cast<int>(line().size()) < column_ - 1) line() += ' ';
        line().resize(column_ - 1u);  // the tests type only at the end of the text
        line() += c;
        ++column_;
      }
    }
  }

  // The rows as the prompt and `text` would be laid out by the console, and the console's
  // cursor afterwards (column 81 after a full row).
  static std::vector<std::string> layout(int start_column, std::string_view text, int& row,
                                         int& column) {
    std::vector<std::string> rows{std::string(static_cast<size_t>(start_column - 1), 'P')};
    row = 0;
    column = start_column;
    for (const char c : text) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        if (column > 80) {
          rows.emplace_back();
          ++row;
          column = 1;
        }
        ++column;
      }
      rows.back() += c;
    }
    return rows;
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> shown = rows_;
    while (shown.size() > 1 && shown.back().empty()) shown.pop_back();
    return shown;
  }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  std::string& line() { return rows_[static_cast<size_t>(row_)]; }
  std::vector<std::string> rows_;
  int row_ = 0;
  int column_;
};

TEST(LineEditor, TheScreenFollowsTheLineAcrossTheRowEnd) {
  // Each key sequence types over the end of the prompt's row and edits back across it; after
  // every key the screen must show the prompt and the kept text where the console puts them,
  // with the cursor where the console's next output goes.
  const struct {
    int start_column;
    std::string keys;
  } cases[] = {
      {79, "abcd\x7f\x7f\x7f\x7fxyz\x1b[D\x1b[Dq"},
      {14, std::string(70, 'k') + "\x7f\x7fmn\xc3\xa9\x7fop" + std::string(80, 'r') +
               std::string(90, '\x7f') + "st"},
      {81,
       "ab\x7f\x7f\x7f"
       "cd"},  // the prompt filled its row
      {1, std::string(80, 'w') + "\x7fvv\x7f\x7f"},
      {60, std::string(40, 'e') + "\x1b"},  // Escape clears two rows at once (time out below)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("start column " + std::to_string(c.start_column));
    LineEditor editor(255, c.start_column);
    TinyScreen screen(c.start_column);
    auto check = [&] {
      screen.show(editor.take_echo());
      int row = 0;
      int column = 0;
      EXPECT_EQ(screen.rows(), TinyScreen::layout(c.start_column, editor.text(), row, column));
      EXPECT_EQ(screen.row(), row);
      if (column == 81) {
        EXPECT_GE(screen.column(), 80);  // at the end of the full row, before any wrap
      } else {
        EXPECT_EQ(screen.column(), column);
      }
    };
    for (const char key : c.keys) {
      editor.feed(static_cast<unsigned char>(key));
      if (!editor.in_escape()) check();
      if (::testing::Test::HasFailure()) return;
    }
    if (editor.in_escape()) {
      editor.time_out();
      check();
      EXPECT_EQ(editor.text(), "");
    }
  }
}

}  // namespace
}  // namespace marrowen
