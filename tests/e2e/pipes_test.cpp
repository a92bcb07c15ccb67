// The real program driven through pipes: its options and exit statuses, and the plain text of
// the screen that it writes when its output is not a terminal.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "support/run_program.h"

namespace marrowen::testing {
namespace {

// Starts the built program with its input and output on pipes and checks exit status, standard
// output and error text. Most tests go through run(), which hands over the whole input at once and
// notes the directory of the run; the directories are removed only when the fixture is destroyed,
// so a test can still look for files in them. The last test forks the program itself, because it
// has to read a prompt before it sends the next line.
struct Pipes : ::testing::Test {
  ProgramRun run(const std::vector<std::string>& arguments, const std::string& input,
                 const std::vector<std::string>& environment = {}) {
    ProgramRun result = run_program(arguments, input, environment);
    directories.push_back(result.directory);
    return result;
  }
  ~Pipes() override {
    for (const std::string& directory : directories) remove_directory(directory);
  }
  std::vector<std::string> directories;
};

TEST_F(Pipes, HelpAndVersion) {
  const ProgramRun help = run({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: marrowen [--seed N] [--no-pause]"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  const ProgramRun version = run({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "marrowen 1.12\n");
}

TEST_F(Pipes, BadOptionsNameTheProblemAndExitWithTwo) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;
  };
  // The seeds fail in different ways: not a number, negative, one more than the largest 64-bit
  // unsigned value (2^64 - 1), and no value at all. The last case is a word that belongs to no
  // option.
  const Case cases[] = {{{"--frobnicate"}, "--frobnicate"},
                        {{"--seed", "x1"}, "--seed"},
                        {{"--seed=-1"}, "--seed"},
                        {{"--seed", "18446744073709551616"}, "--seed"},
                        {{"--color=sometimes"}, "--color"},
                        {{"--seed"}, "--seed"},
                        {{"extra"}, "extra"}};
  for (const Case& c : cases) {
    const ProgramRun result = run(c.arguments, "");
    EXPECT_EQ(result.status, 2) << c.named;
    EXPECT_TRUE(result.out.empty()) << c.named;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
  }
}

TEST_F(Pipes, PlainTextOfTheScreenWithoutEscapeBytes) {
  const ProgramRun result = run({"--seed", "5"}, "\nAnn\nY\nN\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  // Nothing echoes on a pipe, so the typed Ann and Y stand in the output only because the program
  // writes them itself.
  EXPECT_NE(result.out.find("Enter your name:Ann\n\nScrolling screen Y/N:? Y\n\nYou are in the "
                            "courtyard of a castle\n\nExits [ n s w e ]\nAXE is lying here.\n"
                            "Merlin is here.\n\nYou are Ann  (level  1 )\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(" 100 H   0 P>N\n"), std::string::npos);
  EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(Pipes, TheSameSeedAndInputGiveTheSameBytes) {
  const std::string input = "\nAnn\nY\nGET\nN\nKILL 9\nS\nL\nQUIT\nL\n\n\n\n";
  const ProgramRun first = run({"--seed", "42", "--no-pause"}, input);
  const ProgramRun second = run({"--seed", "42", "--no-pause"}, input);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.status, second.status);
}

TEST_F(Pipes, EndOfInputDuringStartUpOrPlayEndsAtOnceWithoutAFile) {
  // The input runs out in four places: at the title screen, at the name prompt, in a name with no
  // line feed after it, and in play after two commands.
  for (const char* input : {"", "\n", "\nAnn", "\nAnn\nY\nN\nS\n"}) {
    const ProgramRun result = run({}, input);
    EXPECT_EQ(result.status, 0) << input;
    EXPECT_FALSE(std::filesystem::exists(result.directory + "/MARROWEN.TXT")) << input;
  }
}

TEST_F(Pipes, ColourAlwaysWritesEscapes) {
  const ProgramRun result = run({"--color=always", "--seed", "1"}, "\nAnn\nY\n");
  EXPECT_NE(result.out.find("\x1b[0;93;40m"), std::string::npos);  // the yellow banner, on black
  const ProgramRun plain = run({"--color=never"}, "\nAnn\nY\n");
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
}

TEST_F(Pipes, LowerCaseCrlfAndControlCharactersInInput) {
  // A carriage return or the \x01 kept in the name would stand between the letters or before the
  // two spaces, and the expected row would not be found.
  const ProgramRun result = run({"--seed", "1"}, "\r\nA\x01nn\r\nY\r\n");
  EXPECT_NE(result.out.find("You are Ann  (level  1 )"), std::string::npos) << result.out;
}

#ifndef _WIN32  // the Windows tests have their own, with Windows pipes
// A program that drives the game line by line, sending each line only after the prompt it
// answers has come, gets every prompt although the game gathers its output.
TEST_F(Pipes, EachPromptIsWrittenOutBeforeTheGameWaitsForItsLine) {
  int to_game[2];
  int from_game[2];
  ASSERT_EQ(pipe(to_game), 0);
  ASSERT_EQ(pipe(from_game), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_game[0], 0);
    dup2(from_game[1], 1);
    // The pipe ends are copies on 0 and 1 by now. If the game kept to_game[1] open, it would hold
    // a writer to its own input and never see the end of it.
    for (const int fd : {to_game[0], to_game[1], from_game[0], from_game[1]}) close(fd);
    // /dev/null is not a directory, so no score file can be made under it. This child also stays
    // in the test's own working directory, where a file would be left behind.
    execl(MARROWEN_BINARY, MARROWEN_BINARY, "--seed", "2", "--no-pause", "--scores",
          "/dev/null/scores", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves the child without running the exit handlers
    // copied from the test process, and 127 fails the status check at the end.
    _exit(127);
  }
  close(to_game[0]);
  // While the test held this write end, reading from_game[0] could not come to an end of file
  // after the game exits.
  close(from_game[1]);
  std::string shown;
  size_t from = 0;
  const std::pair<const char*, const char*> steps[] = {
      {"Press RETURN", ""},
      {"Enter your name:", "Ann"},
      {"Scrolling screen Y/N:? ", "Y"},
      {" 100 H   0 P>", "N"},
      {" P>", "S"},
      {" P>", "L"},
  };
  for (const auto& [prompt, answer] : steps) {
    ASSERT_TRUE(read_until(from_game[0], shown, from, prompt)) << prompt << " in:\n" << shown;
    const std::string line = std::string(answer) + "\n";
    ASSERT_EQ(write(to_game[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  // The answer to the last step must bring one more prompt while the input is still open, so the
  // end of input cannot be what flushed it.
  EXPECT_TRUE(read_until(from_game[0], shown, from, " P>"));
  close(to_game[1]);  // the end of the input ends the game
  // The game is not expected to print \x01, so this reads on through its last output. Closing the
  // read end earlier could make a late write fail and change the exit status.
  read_until(from_game[0], shown, from, "\x01");
  close(from_game[0]);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

}  // namespace
}  // namespace marrowen::testing
