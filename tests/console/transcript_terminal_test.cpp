// The transcript back end: whatever the screen behind it is, the transcript holds the rows the
// plain back end would write, typed lines included, and it is written out at every prompt.
#include "console/transcript_terminal.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::FakeClock;
using testing::RecordingTerminal;

class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string* text) : text_(text) {}
  void write(std::string_view bytes) override { text_->append(bytes); }

 private:
  std::string* text_;
};

// A screen that shows typed lines itself, as a terminal's line editor does: the Console then
// writes nothing of them.
class EchoingScreen : public RecordingTerminal {
 public:
  bool echoes_input() const override { return true; }
};

// Plays prompts and typed lines on a screen behind a transcript; returns the transcript, and
// in `at_last_prompt` what it held while the last read waited.
std::string transcript_of(std::unique_ptr<RecordingTerminal> screen,
                          const std::vector<std::string>& typed, std::string* at_last_prompt) {
  std::string transcript;
  for (const std::string& line : typed) screen->add_input(line);
  RecordingTerminal* recording = screen.get();
  {
    TranscriptTerminal terminal(std::move(screen), std::make_unique<StringSink>(&transcript));
    FakeClock clock;
    RandomSource random;
    Console console(terminal, clock, random);
    console.print_line("A room.");
    for (size_t i = 0; i < typed.size(); ++i) console.read_line(" 100 H   0 P>");
    *at_last_prompt = transcript;
    EXPECT_THROW(console.read_line(" 100 H   0 P>"), EndOfInput);
    EXPECT_EQ(recording->reads(), static_cast<int>(typed.size()) + 1);
  }
  return transcript;
}

TEST(TranscriptTerminal, HoldsTheTypedLinesWrappedAsTheConsoleWrapsThem) {
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "\xE6\xBC\xA2";  // 80 columns
  const std::vector<std::vector<std::string>> games = {
      {"N", "GET"},
      {std::string(100, 'x'), "S"},       // wraps at column 80
      {std::string(66, 'y') + wide, ""},  // a wide character straddles column 80
  };
  for (const auto& typed : games) {
    std::string echoed_at_prompt;
    std::string shown_at_prompt;
    const std::string echoed =
        transcript_of(std::make_unique<EchoingScreen>(), typed, &echoed_at_prompt);
    const std::string shown =
        transcript_of(std::make_unique<RecordingTerminal>(), typed, &shown_at_prompt);
    EXPECT_EQ(echoed, shown) << typed[0];
    EXPECT_EQ(echoed_at_prompt, shown_at_prompt) << typed[0];
    // Written out up to the prompt that waits, without its line end.
    EXPECT_EQ(shown_at_prompt.substr(shown_at_prompt.size() - 13), " 100 H   0 P>") << typed[0];
    EXPECT_EQ(shown.rfind("A room.\n 100 H   0 P>" + typed[0].substr(0, 66), 0), 0u);
  }
  std::string ignored;
  EXPECT_EQ(transcript_of(std::make_unique<EchoingScreen>(), {std::string(100, 'x')}, &ignored),
            "A room.\n 100 H   0 P>" + std::string(67, 'x') + "\n" + std::string(33, 'x') +
                "\n 100 H   0 P>\n");
}

}  // namespace
}  // namespace marrowen
