// The line editor's keys, fed byte by byte: what the line keeps, the history, and what the screen
// shows while it is edited (also when the text runs over the end of the prompt's row, and with
// wide characters).
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_width.h"
#include "support/screen_model.h"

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
      {"G\tE\x01T\x15\x17\r", "GET"},                      // Tab, Ctrl-A, Ctrl-U, Ctrl-W ignored
      {"BOB\x1b\x1b[DANN\r", "ANN"},                       // Escape, then a sequence
      {"BOB\x1b"
       "ANN\r",
       "ANN"},                                             // a key right after a lone Escape
      {"GE\x1b[H\x1b[F\x1b[4~T\x1b[1;2A\r", "GET"},        // Home, End, shifted Up ignored
      {"ab\004c\r", "abc"},                                // Ctrl-D inside a line
      {"AB\x1b[\r", "AB"},                                 // a sequence cut short by Enter
      {"\xe6\xbc\xa2\xef\xbc\xa1\x7f\r", "\xe6\xbc\xa2"},  // wide characters
      {"e\xcc\x81x\x7f\x7f\r", ""},                        // a combining mark goes with its letter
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

TEST(LineEditor, ALoneEscapeWaitsButASequenceIsReadToItsFinalByteHoweverSlow) {
  LineEditor lone(255, 1);
  feed_all(lone, "BOB\x1b");
  EXPECT_TRUE(lone.in_escape());
  EXPECT_EQ(lone.text(), "BOB");  // not yet: it may start a key's sequence
  lone.time_out();
  EXPECT_FALSE(lone.in_escape());
  EXPECT_EQ(feed_all(lone, "ANN\r").text, "ANN");

  // An arrow key split over a slow link: no wait is asked for once `[` or `O` came, and a time
  // out meanwhile changes nothing.
  for (const char* second_half : {"[D", "OD"}) {
    LineEditor split(255, 1);
    feed_all(split, "ABX\x1b");
    split.feed(static_cast<unsigned char>(second_half[0]));
    EXPECT_FALSE(split.in_escape());
    split.time_out();
    EXPECT_EQ(feed_all(split, std::string(second_half + 1) + "C\r").text, "ABC");
  }
}

TEST(LineEditor, UpAndDownRecallEarlierLinesForEditing) {
  LineHistory history;
  for (const char* line : {"GET", "", "KILL 9", "KILL 9", "N"}) history.add(line);
  ASSERT_EQ(history.size(), 3u);  // no empty line, no repeat of the newest

  const struct {
    const char* keys;
    const char* text;
  } cases[] = {
      {"\x1b[A\r", "N"},
      {"\x1b[A\x1b[A\x7f"
       "7\r",
       "KILL 7"},                             // recalled, then edited
      {"\x1bOA\x1bOA\x1bOA\x1bOA\r", "GET"},  // stops at the oldest
      {"S\x1b[A\x1b[A\x1b[B\x1b[B\r", "S"},   // back down to the line being typed
      {"\x1b[B\x1b[BW\r", "W"},               // nothing below the newest
      {"\x1b[A\x1b[A\x1b[A\x1b[BX\r", "KILL 9X"},
  };
  for (const auto& c : cases) {
    LineEditor editor(255, 1, {&history});
    const Outcome outcome = feed_all(editor, c.keys);
    EXPECT_EQ(outcome.step, Step::kLineEnded) << c.keys;
    EXPECT_EQ(outcome.text, c.text) << c.keys;
  }

  // The line limit holds for a recalled line; without a history Up does nothing.
  LineEditor short_line(4, 1, {&history});
  EXPECT_EQ(feed_all(short_line, "\x1b[A\x1b[A\r").text, "KILL");
  LineEditor no_history(255, 1);
  EXPECT_EQ(feed_all(no_history, "A\x1b[A\r").text, "A");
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

  // A wide character is shown once it is whole, and erased by its two columns.
  LineEditor wide(255, 14);
  feed_all(wide, "A\xe6\xbc");
  EXPECT_EQ(wide.take_echo(), "A");
  feed_all(wide, "\xa2\x7f");
  EXPECT_EQ(wide.take_echo(), "\xe6\xbc\xa2\x1b[15G\x1b[K");
}

TEST(LineEditor, IntoAStreamADeletionGoesBackBlanksAndGoesBack) {
  LineHistory history;
  history.add("LOOK");
  LineEditor editor(255, 79, {&history, LineEditor::Echo::kStream});
  feed_all(editor,
           "AB\xe6\xbc\xa2"
           "C\x7f\x7f");
  EXPECT_EQ(editor.take_echo(),
            "AB\xe6\xbc\xa2"
            "C\b \b\b\b  \b\b");  // no wrap, no escape
  feed_all(editor, "\x1b[A");
  EXPECT_EQ(editor.take_echo(), "\b \b\b \bLOOK");
  EXPECT_EQ(feed_all(editor, "\r").text, "LOOK");
}

// The rows as the prompt and `text` would be laid out by the console (a wide character that does
// not fit goes to the next row), without trailing blanks, and the cursor afterwards, its row
// below the prompt's and its column (81 after a full row).
std::vector<std::string> laid_out(int start_column, std::string_view text, int& row, int& column) {
  std::vector<std::string> rows{std::string(static_cast<size_t>(start_column - 1), 'P')};
  row = 0;
  column = start_column;
  for (size_t i = 0; i < text.size();) {
    const size_t from = i++;
    while (i < text.size() && is_utf8_continuation(static_cast<unsigned char>(text[i]))) ++i;
    const int width = text_columns(text.substr(from, i - from));
    if (width > 0 && column + width - 1 > 80) {
      rows.emplace_back();
      ++row;
      column = 1;
    }
    rows.back() += text.substr(from, i - from);
    column += width;
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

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
      {1, std::string(80, 'w') + "\xcc\x81\x7f"
                                 "ab"},     // a mark after a full row
      {60, std::string(40, 'e') + "\x1b"},  // Escape clears two rows at once (time out below)
      // Wide characters: one that no longer fits in column 80 goes on to the next row, and
      // deleting it goes back to the end of the row above.
      {14,
       [] {
         std::string keys;
         for (int i = 0; i < 34; ++i) keys += "\xe6\xbc\xa2";
         return keys +
                "\x7f\x7f\x7f"
                "ab\xef\xbc\xa1\x7f\x7f\x7f";
       }()},
      {79,
       "\xe6\xbc\xa2"
       "a\xcc\x81\x7f\x7fz"},
      {1,
       "\xc3"
       "ab\x7f\x7f\x7f"},  // a character cut short is shown as it is
      // A C1 control's second byte takes only the C2 that awaits it, not one shown cut short.
      {70,
       "a\xc2"
       "b\x7f\x80z\xc2\x9b"},
      // Bytes that continue no character are dropped, also when they would make the one before
      // them whole.
      {70,
       "\xec"
       "l\x7f\xa7\x91"
       "z" +
           std::string(200, '\xac')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("start column " + std::to_string(c.start_column));
    LineEditor editor(255, c.start_column);
    ScreenModel screen;
    screen.play(std::string(static_cast<size_t>(c.start_column - 1), 'P'));
    auto check = [&] {
      screen.play(editor.take_echo());
      int row = 0;
      int column = 0;
      EXPECT_EQ(screen.rows(), laid_out(c.start_column, editor.text(), row, column));
      EXPECT_EQ(screen.row() - 1, row);
      if (column == 81) {
        EXPECT_GE(screen.column(), 80);  // at the end of the full row, before any wrap
      } else {
        EXPECT_EQ(screen.column(), column);
      }
    };
    for (const char key : c.keys) {
      editor.feed(static_cast<unsigned char>(key));
      // A character is shown once it is whole.
      if (!editor.in_escape() && !editor.char_pending()) check();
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
