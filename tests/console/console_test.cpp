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

struct ConsoleFixture : ::testing::Test {
  RecordingTerminal terminal;
  FakeClock clock;
  RandomSource random{1};
  Console console{terminal, clock, random};
};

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

TEST_F(ConsoleFixture, APieceLongerThanTheLineWrapsAtTheScreenEdge) {
  const std::string description(100, 'x');
  console.print_text("You are ");
  console.print_text(description);  // 108 characters in all
  console.end_line();
  console.end_line();
  const auto lines = terminal.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "You are " + std::string(72, 'x'));
  EXPECT_EQ(lines[1], std::string(28, 'x'));
  EXPECT_EQ(lines[2], "");
}

TEST_F(ConsoleFixture, AFullRowAndALineEndMakeOneRow) {
  console.print_text(std::string(80, '='));
  console.end_line();
  console.print_text("next");
  console.end_line();
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{std::string(80, '='), "next"}));
}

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
    EXPECT_EQ(line.rfind("MALL", 0), std::string::npos) << line;  // no name starts mid-word
  }
}

TEST_F(ConsoleFixture, NumberPiecesAndColoursAreRecorded) {
  console.set_colour(14);
  console.print_text("an elf");
  console.set_colour(7);
  console.print_number(5);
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
  for (const Case& c : cases) EXPECT_EQ(first_field(c.line), c.field) << '"' << c.line << '"';
}

TEST_F(ConsoleFixture, ReadLinePrintsThePromptEchoesAndReturnsTheField) {
  terminal.add_input("  Ann, Smith");
  terminal.add_input("Y");
  EXPECT_EQ(console.read_line("Enter your name:"), "Ann");
  EXPECT_EQ(console.read_line("Scrolling screen Y/N:", true), "Y");
  EXPECT_EQ(terminal.lines(),
            (std::vector<std::string>{"Enter your name:  Ann, Smith", "Scrolling screen Y/N:? Y"}));
  EXPECT_THROW(console.read_line("P>"), EndOfInput);
}

TEST_F(ConsoleFixture, ReadLineKeepsAt255Characters) {
  terminal.add_input(std::string(300, 'A') + "\x01\x1b");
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
  Console waiting(terminal, early, random);
  const double start = early.now;
  waiting.pause();
  EXPECT_NEAR(early.now - start, 1.7, 1e-9);
  EXPECT_EQ(early.naps, 4);
}

TEST_F(ConsoleFixture, PauseOverMidnightReportsOnceAndStartsAgain) {
  clock.now = 86400 - 1;
  console.set_colour(10);
  console.pause();
  const auto rows = terminal.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "Timing Error! Game continues.");
  EXPECT_EQ(rows[0].colours[0], 4);
  // The sleep ends at 0.7 s past midnight; the wait starts again from that reading.
  EXPECT_NEAR(clock.now, 0.7 + 1.7, 1e-9);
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
  std::rewind(in);
  {
    PlainTerminal terminal(in, out);
    FakeClock clock;
    RandomSource random;
    Console console(terminal, clock, random);
    draw(console);
  }
  std::rewind(out);
  std::string text;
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
  EXPECT_EQ(text, "before\nName\n 1 . NAME" + row_tail + " 2 . NAME" + row_tail);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST(PlainTerminal, EchoesTheKeptTextAndWritesThePromptBeforeReading) {
  const std::string text = plain_output(
      [](Console& console) {
        EXPECT_EQ(console.read_line(" 100 H   0 P>"), "N");
        EXPECT_EQ(console.read_line("P>"), "GET");
        EXPECT_THROW(console.read_line("P>"), EndOfInput);
      },
      "N\r\nG\x07"
      "ET\n");
  EXPECT_EQ(text, " 100 H   0 P>N\nP>GET\nP>\n");
}

TEST(PlainTerminal, AnEndlessLineIsReadInBoundedMemory) {
  std::string long_line(1 << 20, 'A');
  long_line += "\nB\n";
  const std::string text = plain_output(
      [](Console& console) {
        EXPECT_EQ(console.read_line("").size(), 255u);
        EXPECT_EQ(console.read_line(""), "B");
      },
      long_line.c_str());
  // 255 characters wrap into rows of 80, 80, 80 and 15.
  EXPECT_EQ(text, std::string(80, 'A') + "\n" + std::string(80, 'A') + "\n" + std::string(80, 'A') +
                      "\n" + std::string(15, 'A') + "\nB\n");
}

}  // namespace
}  // namespace marrowen
