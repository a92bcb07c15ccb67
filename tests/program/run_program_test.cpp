/*
 * Calls run_program inside the test process with a front end kept in memory, then checks the exit
 * status, the text on standard error and what reached the output. A test sets the input, and the
 * output's room where it matters, before the run, since the streams are made when the program asks
 * for them. The front end owns the one Output and the counters, and the streams only refer to
 * them, so both can still be read after the program has destroyed its streams. A small room makes
 * the output fail part way, which shows how soon a game or an agent stops.
 */
#include "program/run_program.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "agent/no_score_file.h"
#include "console/line_source.h"
#include "console/plain_terminal.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

// What a front end's standard output took, and from which byte on it failed.
struct Output {
  std::string bytes;
  // The default, npos, is larger than any text, so such an output never fails.
  size_t room = std::string::npos;  // bytes it takes before it fails
  int writes = 0;
};

// Fails once and stays failed: the write that crosses the room keeps the part that fits, and later
// ones add nothing. With room 10 and 8 bytes held, a write of 5 keeps 2 and sets the failure.
class OutputSink : public ByteSink {
 public:
  explicit OutputSink(Output& output) : output_(output) {}
  void write(std::string_view bytes) override {
    // Counted before the failure check, so that attempts made after the failure show up in the
    // total too.
    ++output_.writes;
    if (failure_) return;
    if (output_.bytes.size() + bytes.size() > output_.room) {
      output_.bytes.append(bytes.substr(0, output_.room - output_.bytes.size()));
      failure_ = "Broken pipe";
      return;
    }
    output_.bytes.append(bytes);
  }
  Failure failure() const override { return failure_; }

 private:
  Output& output_;
  Failure failure_;
};

// The input, counting the reads.
class InputSource : public ByteSource {
 public:
  InputSource(const std::string& text, int& reads) : text_(text), reads_(reads) {}
  // Hands out at most `size` bytes from where the last read stopped, and 0 once the text is used
  // up; that last empty read is counted as well.
  size_t read(char* buffer, size_t size) override {
    ++reads_;
    const size_t n = std::min(size, text_.size() - next_);
    text_.copy(buffer, n, next_);
    next_ += n;
    return n;
  }

 private:
  std::string text_;
  size_t next_ = 0;
  int& reads_;
};

// A front end whose standard streams are strings, with a plain screen on them.
class FakeFrontEnd : public FrontEnd {
 public:
  Clock& clock() override { return clock_; }
  ScoreFiles score_files(const ProgramOptions&) override { return {&score_files_, {}, {}}; }
  std::unique_ptr<ByteSource> standard_input() override {
    // Each source gets its own copy of the text and starts at its beginning, while the count of
    // reads is shared.
    return std::make_unique<InputSource>(input, input_reads);
  }
  std::unique_ptr<ByteSink> standard_output() override {
    return std::make_unique<OutputSink>(output);
  }
  std::unique_ptr<ByteSink> open_transcript(const std::string& path, Failure& reason) override {
    transcript_path = path;
    reason = "Permission denied";
    return nullptr;
  }
  std::unique_ptr<Terminal> open_terminal(ColourChoice) override {
    // The terminal's sink writes to the same Output as standard_output(), so a game's screen obeys
    // `room` and adds to `writes`.
    return std::make_unique<PlainTerminal>(std::make_unique<BufferedLineSource>(standard_input()),
                                           standard_output());
  }
  void end_sequence_begins() override { ++end_sequences; }
  void game_over() override { ++games_over; }

  std::string input;
  int input_reads = 0;
  Output output;
  std::string transcript_path;
  int end_sequences = 0;
  int games_over = 0;

 private:
  testing::FakeClock clock_;
  NoScoreFile score_files_;
};

struct Outcome {
  int status;
  std::string error;
};

// Only standard error is captured here; what the program writes to standard output collects in
// `front_end.output`, and adds up if the same front end is run twice.
Outcome run(FakeFrontEnd& front_end, const std::vector<std::string>& arguments) {
  ::testing::internal::CaptureStderr();
  const int status = run_program(arguments, front_end);
  return {status, ::testing::internal::GetCapturedStderr()};
}

TEST(RunProgram, WritesTheOptionsTextsAndSaysWhenStandardOutputFails) {
  FakeFrontEnd front_end;
  Outcome version = run(front_end, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(front_end.output.bytes, "marrowen " MARROWEN_VERSION "\n");
  EXPECT_EQ(version.error, "");

  Outcome bad = run(front_end, {"--colour"});
  EXPECT_EQ(bad.status, kExitUsage);
  EXPECT_EQ(bad.error,
            "marrowen: unknown option '--colour'\nTry 'marrowen --help' for more information.\n");

  FakeFrontEnd full;
  // With no room at all, the first byte written already fails.
  full.output.room = 0;
  Outcome help = run(full, {"--help"});
  EXPECT_EQ(help.status, kExitOutputFailed);
  EXPECT_EQ(help.error, "marrowen: cannot write the output: Broken pipe\n");
}

TEST(RunProgram, PlaysAGameOnTheFrontEndsTerminalAndTellsItOfTheEnd) {
  FakeFrontEnd front_end;
  front_end.input = "\nAnn\nY\nQUIT\nL\n";
  const Outcome game = run(front_end, {"--seed", "1", "--no-pause"});
  EXPECT_EQ(game.status, 0);
  EXPECT_EQ(game.error, "");
  EXPECT_NE(front_end.output.bytes.find("You are in the courtyard of a castle"), std::string::npos);
  EXPECT_EQ(front_end.end_sequences, 1);
  EXPECT_EQ(front_end.games_over, 1);
}

TEST(RunProgram, AGameWhoseOutputFailsStopsAtTheNextReadWithStatus1) {
  FakeFrontEnd front_end;
  // A long game typed ahead; the output takes the title screen's first rows only.
  front_end.input = "\nAnn\nY\n";
  for (int i = 0; i < 2000; ++i) front_end.input += "L\n";
  front_end.output.room = 100;
  const Outcome game = run(front_end, {"--seed", "1", "--no-pause"});
  EXPECT_EQ(game.status, kExitOutputFailed);
  EXPECT_EQ(game.error, "marrowen: cannot write the output: Broken pipe\n");
  EXPECT_EQ(front_end.end_sequences, 0);  // it did not play on to an end
  // Failed attempts count too, so this also rules out a game that goes on drawing to the broken
  // output.
  EXPECT_LT(front_end.output.writes, 4);
}

TEST(RunProgram, AnAgentWhoseOutputFailsReadsNoMoreRequests) {
  FakeFrontEnd front_end;
  // At 27 bytes a request this is 2.7 million bytes, so an agent that read on after its failed
  // answer would show more than one read, unless a single buffer took it all.
  for (int i = 0; i < 100000; ++i) front_end.input += "{\"op\":\"step\",\"action\":\"L\"}\n";
  front_end.output.room = 10;
  const Outcome agent = run(front_end, {"--agent"});
  EXPECT_EQ(agent.status, kExitOutputFailed);
  EXPECT_EQ(agent.error, "marrowen: cannot write the output: Broken pipe\n");
  EXPECT_EQ(front_end.input_reads, 1);

  FakeFrontEnd fine;
  fine.input = "{\"op\":\"snapshot\"}\n";
  EXPECT_EQ(run(fine, {"--agent"}).status, 0);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // output begins with the error.
  EXPECT_EQ(fine.output.bytes.rfind("{\"error\":", 0), 0u);  // no game yet
}

TEST(RunProgram, ATranscriptThatCannotBeOpenedIsNamedBeforeTheScreenIsTaken) {
  FakeFrontEnd front_end;
  const Outcome game = run(front_end, {"--transcript", "/no/T"});
  EXPECT_EQ(game.status, kExitUsage);
  EXPECT_EQ(game.error, "marrowen: cannot open the transcript '/no/T': Permission denied\n");
  EXPECT_EQ(front_end.transcript_path, "/no/T");
  EXPECT_EQ(front_end.output.bytes, "");
}

TEST(RunProgram, PrintsTheHighScoreTableOnStandardOutput) {
  FakeFrontEnd front_end;
  const Outcome table = run(front_end, {"--high-scores"});
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(front_end.output.bytes.find("\n"), std::string::npos);
  FakeFrontEnd full;
  full.output.room = 0;
  EXPECT_EQ(run(full, {"--high-scores"}).status, kExitOutputFailed);
}

}  // namespace
}  // namespace marrowen
