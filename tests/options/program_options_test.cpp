/*
 * Hands argument lists to parse_options and compares the ParsedOptions that comes back. The result
 * goes one of two ways: exit is empty and options holds the settings, or exit holds a status and
 * the texts meant for standard output and standard error. Apart from the default-table test, each
 * test settles which way it went with an ASSERT before it reads further. The texts are compared as
 * returned values, so no program has to be run.
 */
#include "options/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marrowen {
namespace {

// Starts with the line break that ends the message, so the messages in the table below carry none
// of their own.
const std::string kTry = "\nTry 'marrowen --help' for more information.\n";

std::string usage_error(const std::string& message) { return "marrowen: " + message + kTry; }

TEST(ParseOptions, ReadsEveryOptionInItsForms) {
  // The seed is 2^64 - 1, the largest 64-bit unsigned value, so reading it through a signed type
  // would fail here. Values are given both as the next argument and after an equals sign.
  const ParsedOptions parsed =
      parse_options({"--seed", "18446744073709551615", "--no-pause", "--color=never", "--scores",
                     "S.TXT", "--transcript=T", "--high-scores", "--agent"});
  ASSERT_FALSE(parsed.exit);
  const ProgramOptions& options = parsed.options;
  EXPECT_EQ(options.game.seed, 18446744073709551615u);
  EXPECT_FALSE(options.pauses);
  EXPECT_EQ(options.colour, ColourChoice::kNever);
  EXPECT_EQ(options.game.scores_path, "S.TXT");
  EXPECT_TRUE(options.scores_named);
  EXPECT_EQ(options.transcript_path, "T");
  EXPECT_TRUE(options.high_scores_only);
  EXPECT_TRUE(options.agent);

  const ParsedOptions none = parse_options({});
  ASSERT_FALSE(none.exit);
  EXPECT_FALSE(none.options.game.seed);
  EXPECT_EQ(none.options.game.scores_path, "MARROWEN.TXT");
  // Kept apart from the path, which alone could not tell the default from the same name given with
  // --scores.
  EXPECT_FALSE(none.options.scores_named);
  EXPECT_EQ(none.options.colour, ColourChoice::kAuto);
  EXPECT_TRUE(none.options.pauses);
}

TEST(ParseOptions, TakesAnyPrefixThatNamesOneOptionAndTheLastValueOfARepeatedOne) {
  // One letter less and --se or --sc would be --s, which fits both seed and scores and is refused
  // below. The seed is given as 4 and then as 5, and 5 stays.
  const ParsedOptions parsed =
      parse_options({"--se=4", "--sc", "A", "--col", "always", "--hi", "--no", "--seed", "5"});
  ASSERT_FALSE(parsed.exit);
  EXPECT_EQ(parsed.options.game.seed, 5u);
  EXPECT_EQ(parsed.options.game.scores_path, "A");
  EXPECT_EQ(parsed.options.colour, ColourChoice::kAlways);
  EXPECT_TRUE(parsed.options.high_scores_only);
  EXPECT_FALSE(parsed.options.pauses);
}

TEST(ParseOptions, HelpAndVersionEndTheProgramWithTheirTextOnStandardOutput) {
  // The unknown option after --version goes unreported, while --bogus before --help is an error in
  // the table below: whichever comes first decides.
  const ParsedOptions version = parse_options({"--version", "--bogus"});
  ASSERT_TRUE(version.exit);
  EXPECT_EQ(version.exit->status, 0);
  EXPECT_EQ(version.exit->output, "marrowen " MARROWEN_VERSION "\n");
  EXPECT_EQ(version.exit->error, "");

  const ParsedOptions help = parse_options({"--seed", "3", "--he"});
  ASSERT_TRUE(help.exit);
  EXPECT_EQ(help.exit->status, 0);
  // With position 0, rfind can match only at the start, so this checks how the help begins.
  EXPECT_EQ(help.exit->output.rfind("Usage: marrowen [--seed N] [--no-pause]", 0), 0u);
  EXPECT_NE(help.exit->output.find("  --agent         play for a program"), std::string::npos);
  EXPECT_EQ(help.exit->error, "");
}

// The help names the table a game keeps without --scores, on a line of its own when the path
// does not fit beside the option.
TEST(ParseOptions, HelpNamesTheDefaultTable) {
  // On one line the first entry takes 69 columns; the second would take 89, so its default moves
  // below, indented 18 columns to line up with the description.
  const struct {
    std::string default_scores;
    std::string lines;
  } kCases[] = {
      {"MARROWEN.TXT", "  --scores FILE   keep the high scores in FILE (default MARROWEN.TXT)\n"},
      {"/var/games/marrowen/MARROWEN.TXT",
       "  --scores FILE   keep the high scores in FILE\n"
       "                  (default /var/games/marrowen/MARROWEN.TXT)\n"},
  };
  for (const auto& c : kCases) {
    const std::string help = parse_options({"--help"}, c.default_scores).exit->output;
    // Including the next option's line proves that nothing else follows the default.
    EXPECT_NE(help.find(c.lines + "  --transcript FILE\n"), std::string::npos) << help;
  }
}

TEST(ParseOptions, NamesABadOptionOnStandardErrorWithStatus2) {
  // Some rows fix which complaint wins. A missing value is reported before the stray 'play', and
  // 'extra' is reported once the options after it have been read. An option's value is taken
  // whatever it looks like, so --help after --seed is a bad number.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--s"}, "unknown option '--s'"},  // seed or scores
      {{"--h"}, "unknown option '--h'"},  // help or high-scores
      {{"--=1"}, "unknown option '--=1'"},
      {{"--agent=yes"}, "unknown option '--agent=yes'"},
      {{"--seed"}, "option '--seed' needs a value"},
      {{"play", "--transcript"}, "option '--transcript' needs a value"},
      {{"--seed", "x1"},
       "invalid value for --seed: 'x1' (a whole number from 0 to "
       "18446744073709551615)"},
      {{"--seed=-1"},
       "invalid value for --seed: '-1' (a whole number from 0 to "
       "18446744073709551615)"},
      {{"--seed", "18446744073709551616"},
       "invalid value for --seed: '18446744073709551616' (a "
       "whole number from 0 to 18446744073709551615)"},
      {{"--seed", "1 "},
       "invalid value for --seed: '1 ' (a whole number from 0 to "
       "18446744073709551615)"},
      {{"--seed", "--help"},
       "invalid value for --seed: '--help' (a whole number from 0 to "
       "18446744073709551615)"},
      {{"--color=blue"}, "invalid value for --color: 'blue' (auto, always or never)"},
      {{"--scores="}, "--scores needs a file name"},
      {{"--transcript", ""}, "--transcript needs a file name"},
      {{"extra", "--seed", "1"}, "unexpected argument 'extra'"},
      {{"--", "--seed"}, "unexpected argument '--seed'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = parse_options(c.arguments);
    // Stops before an empty exit is dereferenced; the message tells which row failed.
    ASSERT_TRUE(parsed.exit) << c.message;
    EXPECT_EQ(parsed.exit->status, kExitUsage) << c.message;
    EXPECT_EQ(parsed.exit->output, "") << c.message;
    EXPECT_EQ(parsed.exit->error, usage_error(c.message));
  }
}

TEST(ParseOptions, ADoubleDashEndsTheOptionsAndAloneChangesNothing) {
  const ParsedOptions parsed = parse_options({"--seed", "2", "--"});
  ASSERT_FALSE(parsed.exit);
  EXPECT_EQ(parsed.options.game.seed, 2u);
}

}  // namespace
}  // namespace marrowen
