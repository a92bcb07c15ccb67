// The Windows program as a player or a script meets it: the high-score file's calls on NTFS
// (under wine in CI), games ending at once in separate processes, paths beyond the system's code
// page, and pipes that carry exactly the bytes the Linux program writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "endgame/high_scores.h"
#include "endgame/score_file.h"
#include "support/run_program.h"
#include "windows/child_process.h"
#include "windows/wide_text.h"
#include "windows/windows_score_files.h"

namespace marrowen {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

struct WindowsFrontEnd : ::testing::Test {
  ~WindowsFrontEnd() override { testing::remove_directory(directory); }

  // `name` is UTF-8; the file system is asked in UTF-16, as the program asks it.
  fs::path at(const std::string& name) const { return fs::path(wide_from_utf8(in(name))); }
  std::string in(const std::string& name) const { return directory + "\\" + name; }
  std::set<std::wstring> files() const {
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(fs::path(wide_from_utf8(directory)))) {
      names.insert(entry.path().filename().wstring());
    }
    return names;
  }

  // Twenty old entries below zero, so that a game that ends at once (0 points) enters.
  void write_table_below_zero(const std::string& name) {
    HighScoreTable old;
    for (size_t i = 1; i <= kHighScoreEntries; ++i) old[i] = {"Old " + std::to_string(i), -1, 1};
    ASSERT_FALSE(write_score_file(calls, in(name), old));
  }

  std::string directory = testing::make_temporary_directory();
  WindowsScoreFiles calls;
};

// Ends a game at once: the title, the name, the screen mode, QUIT, then RETURN at every end
// screen.
std::string quitting_game(const std::string& name) {
  return "\n" + name + "\nY\nQUIT\nL\n\n\n\n\n";
}

TEST_F(WindowsFrontEnd, ReadingTellsAFileFromNoFileAFolderAndADevice) {
  fs::create_directory(at("FOLDER"));
  {
    const std::string bytes = "abcdef";
    std::string temporary;
    ASSERT_FALSE(calls.write_temporary(in("FILE.TXT"), bytes, &temporary));
    ASSERT_FALSE(calls.replace(temporary, in("FILE.TXT")));
  }
  using Status = ScoreFileSystem::ReadStatus;
  struct Case {
    std::string path;
    Status status;
    std::string bytes;
    Failure failure;
  };
  const Case cases[] = {
      {in("FILE.TXT"), Status::kFile, "abcdef", std::nullopt},
      {in("NONE.TXT"), Status::kMissing, "", std::nullopt},
      {in("NO FOLDER\\NONE.TXT"), Status::kMissing, "", std::nullopt},
      {in("FOLDER"), Status::kNotRegularFile, "", "Is a directory"},
      {"NUL", Status::kNotRegularFile, "", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string read;
    const ScoreFileSystem::ReadResult result =
        calls.read_file(c.path, [&read](std::string_view piece) {
          read += piece;
          return true;
        });
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(read, c.bytes) << c.path;
    EXPECT_EQ(result.failure, c.failure) << c.path;
  }
}

TEST_F(WindowsFrontEnd, AReplacementTakesThePlaceOfAnOpenFileAndLeavesNoTemporary) {
  HighScoreTable table;
  table[1] = {"Ann", 250, 3};
  for (const char* text : {"first", "second"}) {
    std::string temporary;
    ASSERT_FALSE(calls.write_temporary(in("MARROWEN.TXT"), text, &temporary));
    // Another program (a virus scanner, say) has the old file open for a moment.
    const HANDLE reader = CreateFileW(at("MARROWEN.TXT").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::thread let_go([reader] {
      Sleep(200);
      if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    });
    const Failure failure = calls.replace(temporary, in("MARROWEN.TXT"));
    let_go.join();
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(testing::read_file(in("MARROWEN.TXT")), text);
  }
  EXPECT_EQ(files(), (std::set<std::wstring>{L"MARROWEN.TXT"}));

  const Failure missing_folder = write_score_file(calls, in("NO FOLDER\\MARROWEN.TXT"), table);
  ASSERT_TRUE(missing_folder);
  EXPECT_NE(missing_folder->find("No such file or directory"), std::string::npos)
      << *missing_folder;
}

TEST_F(WindowsFrontEnd, TwelveGamesEndingAtOnceKeepAllTwelveResults) {
  constexpr int kGames = 12;
  write_table_below_zero("MARROWEN.TXT");

  std::vector<testing::StartedProgram> games;
  games.reserve(kGames);
  for (int i = 0; i < kGames; ++i) {
    games.push_back(testing::start_program(
        {"--seed", std::to_string(i)}, quitting_game("Player" + std::to_string(i)), {}, directory));
  }
  std::vector<ProgramRun> runs;
  runs.reserve(games.size());
  for (testing::StartedProgram& game : games) runs.push_back(testing::finish_program(game));
  for (const ProgramRun& run : runs) EXPECT_EQ(run.status, 0) << run.err;

  const HighScoreTable table = read_score_file(calls, in("MARROWEN.TXT")).table;
  std::set<std::string> players;
  for (size_t i = 1; i <= kHighScoreEntries; ++i) {
    const std::string& name = table[i].name;
    if (name.rfind("Player", 0) == 0) players.insert(name.substr(0, name.find(' ')));
  }
  EXPECT_EQ(players.size(), static_cast<size_t>(kGames));
  // Each result pushes the old entries of equal points down past each other: the first twelve
  // are gone, each carried out of slot 20.
  EXPECT_EQ(table[kGames + 1].name, "Old 13");
  EXPECT_EQ(files(), (std::set<std::wstring>{L"MARROWEN.TXT"}));
}

TEST_F(WindowsFrontEnd, PathsBeyondTheCodePageAndWithBlanksComeThroughWhole) {
  const std::string scores = "é漢 scores.TXT";
  const std::string transcript = "транскрипт 漢.txt";
  write_table_below_zero(scores);
  const ProgramRun run =
      testing::run_program({"--seed", "3", "--scores", in(scores), "--transcript", in(transcript)},
                           quitting_game("Zoë"), {}, directory);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(files(), (std::set<std::wstring>{wide_from_utf8(scores), wide_from_utf8(transcript)}));
  EXPECT_NE(testing::read_file(in(scores)).find("Zoë"), std::string::npos);
  EXPECT_NE(testing::read_file(in(transcript)).find("Enter your name:Zoë"), std::string::npos);

  const ProgramRun unwritable =
      testing::run_program({"--seed", "3", "--scores", in("NO FOLDER\\MARROWEN.TXT")},
                           quitting_game("Ann"), {}, directory);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.out.find("No such file or directory"), std::string::npos) << unwritable.out;
}

TEST_F(WindowsFrontEnd, PipesCarryTheBytesAsTheyAre) {
  // Ctrl-Z in a pipe is a byte like any other (a control character, dropped from the line), and
  // no row gets a CR that the Linux program would not write.
  const ProgramRun run = testing::run_program({"--seed", "5"}, "\nA\x1ann\nY\nN\n", {}, directory);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("You are Ann  (level  1 )\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
  const ProgramRun version = testing::run_program({"--version"}, "", {}, directory);
  EXPECT_EQ(version.out, "marrowen 1.12\n");
}

// Reads from `pipe` into `shown` until `text` appears at or after `from`, then moves `from` past
// it; false when the game ends its output or five seconds pass first.
bool read_until(HANDLE pipe, std::string& shown, size_t& from, const std::string& text) {
  const ULONGLONG deadline = GetTickCount64() + 5000;
  while (shown.find(text, from) == std::string::npos) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0) {
      if (GetTickCount64() > deadline) return false;
      Sleep(5);
      continue;
    }
    char buffer[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
    shown.append(buffer, got);
  }
  from = shown.find(text, from) + text.size();
  return true;
}

// A program that drives the game line by line, sending each line only after the prompt it
// answers has come, gets every prompt through Windows pipes too.
TEST_F(WindowsFrontEnd, EachPromptIsWrittenOutBeforeTheGameWaitsForItsLine) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE to_game_read = nullptr;
  HANDLE to_game = nullptr;
  HANDLE from_game = nullptr;
  HANDLE from_game_write = nullptr;
  ASSERT_TRUE(CreatePipe(&to_game_read, &to_game, &inherit, 0));
  ASSERT_TRUE(CreatePipe(&from_game, &from_game_write, &inherit, 0));
  // The test's own ends stay here.
  SetHandleInformation(to_game, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(from_game, HANDLE_FLAG_INHERIT, 0);
  std::wstring command =
      testing::quoted_argument(wide_from_utf8(MARROWEN_BINARY)) + L" --seed 2 --no-pause";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = to_game_read;
  startup.hStdOutput = from_game_write;
  startup.hStdError = from_game_write;
  PROCESS_INFORMATION game{};
  const std::wstring folder = wide_from_utf8(directory);
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, folder.c_str(), &startup, &game));
  CloseHandle(game.hThread);
  CloseHandle(to_game_read);
  CloseHandle(from_game_write);

  std::string shown;
  size_t from = 0;
  const std::pair<const char*, const char*> steps[] = {
      {"Press RETURN", ""},
      {"Enter your name:", "Ann"},
      {"Scrolling screen Y/N:? ", "Y"},
      {" 100 H   0 P>", "N"},
      {" P>", "S"},
  };
  for (const auto& [prompt, answer] : steps) {
    ASSERT_TRUE(read_until(from_game, shown, from, prompt)) << prompt << " in:\n" << shown;
    const std::string line = std::string(answer) + "\n";
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(to_game, line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
  }
  EXPECT_TRUE(read_until(from_game, shown, from, " P>"));
  CloseHandle(to_game);  // the end of the input ends the game
  EXPECT_EQ(WaitForSingleObject(game.hProcess, 5000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(game.hProcess, &status);
  EXPECT_EQ(status, 0u);
  CloseHandle(game.hProcess);
  CloseHandle(from_game);
}

}  // namespace
}  // namespace marrowen
