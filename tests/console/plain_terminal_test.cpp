// The plain back end's input and output: lines cut from blocks of bytes, and output written out
// only when a read has to wait for input, before a pause and at the end.
#include "console/plain_terminal.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_source.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::FakeClock;

// What happened, in order: the bytes of each write, "<wait>" for each read of the input and
// "<sleep>" for each sleep.
using Events = std::vector<std::string>;

// Input that arrives in the given blocks, one block per read; a block larger than the reader's
// buffer is handed over in parts.
class BlockSource : public ByteSource {
 public:
  BlockSource(std::deque<std::string> blocks, Events* events)
      : blocks_(std::move(blocks)), events_(events) {}
  size_t read(char* buffer, size_t size) override {
    if (events_ != nullptr) events_->push_back("<wait>");
    if (blocks_.empty()) return 0;
    std::string& block = blocks_.front();
    const size_t n = std::min(size, block.size());
    block.copy(buffer, n);
    block.erase(0, n);
    if (block.empty()) blocks_.pop_front();
    return n;
  }

 private:
  std::deque<std::string> blocks_;
  Events* events_;
};

class RecordingSink : public ByteSink {
 public:
  explicit RecordingSink(Events* events) : events_(events) {}
  void write(std::string_view bytes) override { events_->emplace_back(bytes); }

 private:
  Events* events_;
};

class SleepLoggingClock : public FakeClock {
 public:
  explicit SleepLoggingClock(Events* events) : events_(events) {}
  void sleep_for(double seconds) override {
    events_->push_back("<sleep>");
    FakeClock::sleep_for(seconds);
  }

 private:
  Events* events_;
};

TEST(PlainTerminal, WritesOutOnlyBeforeAReadThatWaitsBeforeAPauseAndAtTheEnd) {
  Events events;
  {
    PlainTerminal terminal(std::make_unique<BufferedLineSource>(std::make_unique<BlockSource>(
                               std::deque<std::string>{"one\ntwo\n", "three\n"}, &events)),
                           std::make_unique<RecordingSink>(&events));
    SleepLoggingClock clock(&events);
    RandomSource random;
    Console console(terminal, clock, random);
    EXPECT_EQ(console.read_line("1>"), "one");
    EXPECT_EQ(console.read_line("2>"), "two");  // typed ahead: no write, no wait
    console.print_line("stolen!");
    console.pause();
    EXPECT_EQ(console.read_line("3>"), "three");
    EXPECT_THROW(console.read_line("4>"), EndOfInput);
  }
  EXPECT_EQ(events, (Events{"1>", "<wait>", "one\n2>two\nstolen!\n", "<sleep>", "3>", "<wait>",
                            "three\n4>", "<wait>", "\n"}));
}

TEST(PlainTerminal, AScriptTypedAheadIsWrittenOutInBoundedBlocks) {
  Events events;
  std::string script;
  for (int i = 0; i < 5000; ++i) script += "N\n";  // all of it read at once
  {
    PlainTerminal terminal(std::make_unique<BufferedLineSource>(std::make_unique<BlockSource>(
                               std::deque<std::string>{script}, nullptr)),
                           std::make_unique<RecordingSink>(&events));
    FakeClock clock;
    RandomSource random;
    Console console(terminal, clock, random);
    const std::string row(80, '=');
    for (int i = 0; i < 5000; ++i) {
      console.print_line(row);
      console.read_line("P>");
    }
  }
  size_t written = 0;
  for (const std::string& block : events) {
    EXPECT_LT(block.size(), 100'000u);  // sent as it gathers, not held to the end
    written += block.size();
  }
  EXPECT_GE(events.size(), 6u);
  EXPECT_LE(events.size(), 12u);         // about 430,000 bytes in blocks of 64 KiB
  EXPECT_EQ(written, 5000 * (81 + 4u));  // each row and each "P>N"
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(BufferedLineSource, LinesCutFromBlocksOfAnySize) {
  struct Case {
    std::deque<std::string> blocks;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{}, {}},
      {{"\n"}, {""}},
      {{"N\r\nS\n"}, {"N", "S"}},
      {{"KI", "LL", " 9\nG", "ET"}, {"KILL 9", "GET"}},  // the last line has no LF
      {{"A\x01\x7f"
        "B\n",
        "\n\n"},
       {"AB", "", ""}},
      {{"Ren\xC3",
        "\xA9"
        "e\n"},
       {"Ren\xC3\xA9"
        "e"}},  // a character split between blocks
      {{"Zo\xC2",
        "\x9B"
        "31m\xC2\x85\xC2\xA0!\n"},
       {"Zo31m\xC2\xA0!"}},  // C1 controls dropped (U+009B, U+0085), a no-break space kept
      {{std::string(300, 'x') + "\n", "y\n"}, {std::string(255, 'x'), "y"}},
      {{repeated("\xE6\xBC\xA2", 300) + "\n"},
       {repeated("\xE6\xBC\xA2", 255)}},  // characters, not columns
      {{std::string(70'000, 'z'), "\nw\n"}, {std::string(255, 'z'), "w"}},  // over the buffer
  };
  for (const Case& c : cases) {
    BufferedLineSource source(std::make_unique<BlockSource>(c.blocks, nullptr));
    std::vector<std::string> lines;
    while (const auto line = source.read_line(255)) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << (c.blocks.empty() ? "" : c.blocks.front().substr(0, 20));
    EXPECT_FALSE(source.read_line(255));  // the end stays the end
  }
}

TEST(BufferedLineSource, KnowsWhenALineIsAlreadyThere) {
  BufferedLineSource source(
      std::make_unique<BlockSource>(std::deque<std::string>{"N\nS\nW", "\n"}, nullptr));
  EXPECT_FALSE(source.line_waiting());  // nothing read yet
  EXPECT_EQ(source.read_line(255), "N");
  EXPECT_TRUE(source.line_waiting());
  EXPECT_EQ(source.read_line(255), "S");
  EXPECT_FALSE(source.line_waiting());  // "W" without its LF would wait for more
  EXPECT_EQ(source.read_line(255), "W");
  EXPECT_FALSE(source.read_line(255));
  EXPECT_TRUE(source.line_waiting());  // the end: reading does not wait
}

}  // namespace
}  // namespace marrowen
