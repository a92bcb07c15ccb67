// The console's screen model: the piece rule, the wrap at column 80, colours, the line reader's
// field rules and the pause.
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/plain_terminal.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::FakeClock;
using testing::RecordingTerminal;

// Runs the console against a terminal that records rows and colours and a clock that moves only
// when told to sleep, so layout, line reading and pauses are checked without a screen or real
// waiting. The console takes the terminal, clock and random source by reference, so it has to be
// declared after them. Tests print pieces, end the row and then compare the recorded rows. The
// later tests put the same console on a plain terminal over temporary files and compare the exact
// text written.
struct ConsoleFixture : ::testing::Test {
  RecordingTerminal terminal;
  FakeClock clock;
  RandomSource random{1};
  Console console{terminal, clock, random};
};

// The piece moves to the next row whole, which is why the first row stays at 75 characters instead
// of being filled up.
TEST_F(ConsoleFixture, APieceThatWouldCrossColumn80StartsANewLine) {
  console.print_text(std::string(75, '.'));
  console.print_text("ABCDEF");  // 75 + 6 passes column 80
  console.end_line();
  console.print_text(std::string(74, '.'));
  console.print_text("ABCDEF");  // ends exactly in column 80: stays
  console.end_line();
  const auto lines = terminal.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(75, '.'));
  EXPECT_EQ(lines[1], "ABCDEF");
  EXPECT_EQ(lines[2], std::string(74, '.') + "ABCDEF");
}

// No row could hold this piece, so it is not moved but split: 8 columns of "You are " leave 72 for
// the first row, and the other 28 go to the second.
TEST_F(ConsoleFixture, APieceLongerThanTheLineWrapsAtTheScreenEdge) {
  const std::string description(100, 'x');
  console.print_text("You are ");
  console.print_text(description);  // 108 characters in all
  console.end_line();
  // The first call ends the row of 28; this one must then give an empty row of its own.
  console.end_line();
  const auto lines = terminal.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "You are " + std::string(72, 'x'));
  EXPECT_EQ(lines[1], std::string(28, 'x'));
  EXPECT_EQ(lines[2], "");
}

// Filling column 80 must not start a new row by itself, or the line end after it would leave an
// empty row between the two.
TEST_F(ConsoleFixture, AFullRowAndALineEndMakeOneRow) {
  console.print_text(std::string(80, '='));
  console.end_line();
  console.print_text("next");
  console.end_line();
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{std::string(80, '='), "next"}));
}

// A number prints with a blank on both sides, so an entry takes 15 + 1 + 3 + 4 = 23 columns. After
// the 17 of the opening text, two entries reach column 63, the third name ends in 78 and its
// bracket in 79, and " 3 " opens the next row.
TEST_F(ConsoleFixture, InventoryNamesAreNeverSplit) {
  console.print_text("You are carrying ");
  for (int i = 1; i <= 12; ++i) {
    console.print_text("SMALL BLACK KEY");
    console.print_text("[");
    console.print_number(i);
    console.print_text("],  ");
  }
  console.end_line();
  for (const std::string& line : terminal.lines()) {
    EXPECT_LE(line.size(), 80u);
    // With position 0, rfind looks at the start of the line only.
    EXPECT_EQ(line.rfind("MALL", 0), std::string::npos) << line;  // no name starts mid-word
  }
}

TEST_F(ConsoleFixture, NumberPiecesAndColoursAreRecorded) {
  console.set_colour(14);
  console.print_text("an elf");
  console.set_colour(7);
  console.print_number(5);
  // A minus sign takes the place of the leading blank: 5 prints as " 5 " and -3 as "-3 ", so with
  // the two blanks three stand before the bar.
  console.print_number(-3);
  console.print_blanks(2);
  console.print_text("|");
  console.end_line();
  const auto rows = terminal.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "an elf 5 -3   |");
  EXPECT_EQ(rows[0].colour_of("an elf"), 14);
  EXPECT_EQ(rows[0].colour_of("5"), 7);
}

// Columns, not characters or bytes: an ideograph takes two columns, a combining mark none.
TEST_F(ConsoleFixture, WideCharactersAndMarksTakeTheirColumns) {
  // Both strings are three bytes long, so counting bytes would go wrong for either of them.
  const std::string kan = "\xE6\xBC\xA2";   // two columns
  const std::string e_acute = "e\xCC\x81";  // one column
  struct Case {
    const char* what;
    std::vector<std::string> pieces;  // printed one after another, then the line ends
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a wide piece that would pass column 80 starts a new line",
       {std::string(79, '.'), kan},
       {std::string(79, '.'), kan}},
      {"a wide piece that ends in column 80 stays",
       {std::string(78, '.'), kan},
       {std::string(78, '.') + kan}},
      {"a wide character straddling column 80 in a long piece goes to the next row",
       {std::string(79, '.') + kan + kan},
       {std::string(79, '.'), kan + kan}},
      {"marks take no column: 80 accented letters fill one row",
       {[&] {
         std::string text;
         // 240 bytes, but only 80 columns.
         for (int i = 0; i < 80; ++i) text += e_acute;
         return text;
       }()},
       {[&] {
         std::string text;
         for (int i = 0; i < 80; ++i) text += e_acute;
         return text;
       }()}},
      {"a mark after the last column stays with its letter",
       {std::string(80, 'x') + "\xCC\x81" + "y"},
       {std::string(80, 'x') + "\xCC\x81", "y"}},
  };
  for (const Case& c : cases) {
    RecordingTerminal screen;
    // A new terminal and console for each case, so that every one starts in column 1 with no rows.
    Console writer(screen, clock, random);
    for (const std::string& piece : c.pieces) writer.print_text(piece);
    writer.end_line();
    EXPECT_EQ(screen.lines(), c.rows) << c.what;
  }
  console.print_text(kan + "ab" + e_acute);
  // The column is the next one to be written, counted from 1; the fixture's own console has
  // printed nothing before this.
  EXPECT_EQ(console.column(), 1 + 2 + 2 + 1);
}

TEST_F(ConsoleFixture, ATypedLineWithWideCharactersWrapsLikeAnyText) {
  std::string typed;
  for (int i = 0; i < 50; ++i) typed += "\xE6\xBC\xA2";  // 100 columns
  terminal.add_input(typed);
  // 35 characters end in column 79 and the 36th would need columns 80 and 81, so it goes to the
  // next row.
  console.read_line(std::string(9, '>'));  // 9 + 70 columns, then column 80 is left empty
  const auto lines = terminal.lines();
  ASSERT_EQ(lines.size(), 2u);
  // Three bytes a character: the first row takes 35 of them, the second the remaining 15.
  EXPECT_EQ(lines[0], std::string(9, '>') + typed.substr(0, 35 * 3));
  EXPECT_EQ(lines[1], typed.substr(35 * 3));
}

// Leading blanks and control characters are dropped, and a comma ends the field, but trailing
// blanks stay. An opening quote is removed and protects commas up to the closing quote, or to the
// end of the line if none comes.
TEST(FirstField, FieldRules) {
  struct Case {
    const char* line;
    const char* field;
  };
  const Case cases[] = {
      {"  GET, AXE", "GET"},
      {"GET  ", "GET  "},
      {"\"KILL 9", "KILL 9"},
      {"n", "n"},
      {"", ""},
      {"   ", ""},
      {",GET", ""},
      {"\t\nN", "N"},
      {"\"A,B\" C", "A,B"},
      {"Ann, Smith", "Ann"},
      {" \"\"", ""},
      {"READ SIGN", "READ SIGN"},
  };
  // The quotes around the line make its blanks visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(first_field(c.line), c.field) << '"' << c.line << '"';
}

TEST_F(ConsoleFixture, ReadLinePrintsThePromptEchoesAndReturnsTheField) {
  terminal.add_input("  Ann, Smith");
  terminal.add_input("Y");
  EXPECT_EQ(console.read_line("Enter your name:"), "Ann");
  // The second argument puts "? " between the prompt and the typed text.
  EXPECT_EQ(console.read_line("Scrolling screen Y/N:", true), "Y");
  EXPECT_EQ(terminal.lines(),
            (std::vector<std::string>{"Enter your name:  Ann, Smith", "Scrolling screen Y/N:? Y"}));
  // Both typed lines are used up, so a further read throws instead of returning an empty field.
  EXPECT_THROW(console.read_line("P>"), EndOfInput);
}

TEST_F(ConsoleFixture, ReadLineKeepsAt255Characters) {
  terminal.add_input(std::string(300, 'A') + "\x01\x1b");
  // The first 255 letters are kept; the other 45 and the two control characters behind them are
  // dropped.
  EXPECT_EQ(console.read_line(""), std::string(255, 'A'));
}

TEST_F(ConsoleFixture, PauseIsOneSleepOfOnePointSevenSeconds) {
  const double start = clock.now;
  console.pause();
  EXPECT_NEAR(clock.now - start, 1.7, 1e-9);
  EXPECT_EQ(clock.naps, 1);
  EXPECT_TRUE(terminal.lines().empty());
}

TEST_F(ConsoleFixture, PauseSleepsAgainForWhatIsLeftAfterWakingEarly) {
  // A clock that wakes after at most half a second, as a signal would cut a sleep short.
  struct EarlyClock : FakeClock {
    void sleep_for(double seconds) override { FakeClock::sleep_for(std::min(seconds, 0.5)); }
  } early;
  // The fixture's console is tied to the ordinary clock, so this clock needs a console of its own.
  Console waiting(terminal, early, random);
  const double start = early.now;
  waiting.pause();
  EXPECT_NEAR(early.now - start, 1.7, 1e-9);
  // Sleeps of 0.5, 0.5, 0.5 and 0.2 seconds make up the 1.7.
  EXPECT_EQ(early.naps, 4);
}

TEST_F(ConsoleFixture, PauseOverMidnightReportsOnceAndStartsAgain) {
  // One second before the clock goes back to 0, so a pause of 1.7 seconds is certain to cross
  // midnight.
  clock.now = 86400 - 1;
  console.set_colour(10);
  console.pause();
  const auto rows = terminal.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "Timing Error! Game continues.");
  EXPECT_EQ(rows[0].colours[0], 4);
  // The sleep ends at 0.7 s past midnight; the wait starts again from that reading.
  EXPECT_NEAR(clock.now, 0.7 + 1.7, 1e-9);
  // One sleep before the message and one full sleep after it.
  EXPECT_EQ(clock.naps, 2);
  EXPECT_EQ(console.colour(), 4);  // the colour is not restored
}

TEST_F(ConsoleFixture, PausesCanBeSwitchedOff) {
  console.set_pauses(false);
  console.pause();
  EXPECT_EQ(clock.naps, 0);
}

// Plain mode writes the screen's rows; a clear writes nothing; locate lays columns out.
std::string plain_output(const std::function<void(Console&)>& draw, const char* input = "") {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fputs(input, in);
  // Back to the start, or the terminal would find the end of the file at once.
  std::rewind(in);
  {
    // The block ends the terminal's life before its output is read back, so it never outlives the
    // two files it was given.
    PlainTerminal terminal(in, out);
    FakeClock clock;
    RandomSource random;
    Console console(terminal, clock, random);
    draw(console);
  }
  // C streams need a repositioning call between writing and reading, and the reading has to begin
  // at the first byte.
  std::rewind(out);
  std::string text;
  // The character is held in an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(in);
  std::fclose(out);
  return text;
}

TEST(PlainTerminal, RowsWithLocateAndNoEscapeByte) {
  const std::string text = plain_output([](Console& console) {
    console.print_text("before");
    console.end_line();
    console.clear_screen();
    console.set_colour(13);
    console.print_text("Name");
    console.end_line();
    for (int row = 2; row <= 3; ++row) {
      // A row is laid out in three parts, with a line end after each. Locating the same row again
      // must go on with that row, not start another in the output.
      console.locate(row, 1);
      console.print_number(row - 1);
      console.print_text(". ");
      console.print_text("NAME");
      console.end_line();
      console.locate(row, 46);
      console.print_number(7);
      console.end_line();
      console.locate(row, 55);
      console.print_number(250);
      console.end_line();
    }
  });
  // " 1 . NAME" fills columns 1-9; the level's number piece starts in column 46, the points' in
  // column 55.
  const std::string row_tail = std::string(36, ' ') + " 7 " + std::string(6, ' ') + " 250 \n";
  // The 9 columns of the name part and 36 blanks reach column 45, " 7 " takes 46 to 48, and 6
  // blanks lead to column 55. The text printed before the clear is still there.
  EXPECT_EQ(text, "before\nName\n 1 . NAME" + row_tail + " 2 . NAME" + row_tail);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST(PlainTerminal, EchoesTheKeptTextAndWritesThePromptBeforeReading) {
  const std::string text = plain_output(
      [](Console& console) {
        EXPECT_EQ(console.read_line(" 100 H   0 P>"), "N");
        // The bell character between G and ET is left out of both the field and the echo, as is
        // the carriage return after N.
        EXPECT_EQ(console.read_line("P>"), "GET");
        EXPECT_THROW(console.read_line("P>"), EndOfInput);
      },
      "N\r\nG\x07"
      "ET\n");
  // The last prompt is written and its row ended although no input was left for it.
  EXPECT_EQ(text, " 100 H   0 P>N\nP>GET\nP>\n");
}

TEST(PlainTerminal, AnEndlessLineIsReadInBoundedMemory) {
  std::string long_line(1 << 20, 'A');
  long_line += "\nB\n";
  const std::string text = plain_output(
      [](Console& console) {
        EXPECT_EQ(console.read_line("").size(), 255u);
        // The rest of the long line has to be read and thrown away up to its newline, or this read
        // would return more of the As.
        EXPECT_EQ(console.read_line(""), "B");
      },
      long_line.c_str());
  // 255 characters wrap into rows of 80, 80, 80 and 15.
  EXPECT_EQ(text, std::string(80, 'A') + "\n" + std::string(80, 'A') + "\n" + std::string(80, 'A') +
                      "\n" + std::string(15, 'A') + "\nB\n");
}

}  // namespace
}  // namespace marrowen
