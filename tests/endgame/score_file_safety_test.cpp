// The high-score file never loses a result: games ending at the same moment in separate
// processes, a reader while another process writes (and is killed), and a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "endgame/high_scores.h"
#include "endgame/score_file.h"
#include "support/run_program.h"

namespace marrowen {
namespace {

struct ScoreFileSafety : ::testing::Test {
  ~ScoreFileSafety() override { testing::remove_directory(directory); }

  // The exit status of a child, or -1 when it did not exit by itself.
  static int wait_for(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  std::set<std::string> files_in_directory() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string directory = testing::make_temporary_directory();
  std::string path = directory + "/MARROWEN.TXT";
};

TEST_F(ScoreFileSafety, TwelveGamesEndingAtOnceKeepAllTwelveResults) {
  constexpr int kGames = 12;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> games;
  for (int i = 0; i < kGames; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      GameState state;
      state.scores_path = path;
      state.player_name = "Player " + std::to_string(i);
      state.points = static_cast<float>(100 + i);
      state.level = 2;
      _exit(update_high_scores(state).written ? 0 : 1);
    }
    games.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // every game reads the end of the pipe at once
  for (const pid_t pid : games) EXPECT_EQ(wait_for(pid), 0);

  const HighScoreTable table = read_score_file(path).table;
  for (int i = 0; i < kGames; ++i) {
    EXPECT_EQ(table[static_cast<size_t>(kGames - i)].name, "Player " + std::to_string(i));
  }
  EXPECT_EQ(table[kGames + 1].name, kDefaultEntryName);
  EXPECT_EQ(files_in_directory(), (std::set<std::string>{"MARROWEN.TXT", "MARROWEN.TXT.lock"}));
}

TEST_F(ScoreFileSafety, AReaderAlwaysSeesAWholeTableEvenWhenTheWriterIsKilled) {
  // The writer fills every entry of round k with the same name and points, so a file that mixed
  // two rounds, or was cut short, shows at once.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (int round = 1;; ++round) {
      HighScoreTable table;
      for (size_t i = 1; i <= 20; ++i) {
        table[i] = {
            "Round " + std::to_string(round) + std::string(static_cast<size_t>(round % 97), '.'),
            static_cast<float>(round), 1};
      }
      if (write_score_file(path, table)) _exit(1);
    }
  }
  auto check_whole = [](const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      if (end == std::string::npos) return ::testing::AssertionFailure() << "unended line";
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    if (lines.size() != 60) return ::testing::AssertionFailure() << lines.size() << " lines";
    for (size_t i = 0; i < 60; i += 3) {
      if (lines[i] != lines[0] || lines[i + 1] != lines[1] || lines[i + 2] != " 1 ") {
        return ::testing::AssertionFailure() << "entries of two rounds: " << lines[i];
      }
    }
    return ::testing::AssertionSuccess();
  };
  int whole_reads = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < until) {
    const std::string text = testing::read_file(path);
    if (text.empty()) continue;  // before the first write
    ASSERT_TRUE(check_whole(text));
    ++whole_reads;
  }
  kill(writer, SIGKILL);
  EXPECT_EQ(wait_for(writer), -1);
  EXPECT_GT(whole_reads, 10);
  EXPECT_TRUE(check_whole(testing::read_file(path)));
}

TEST_F(ScoreFileSafety, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  HighScoreTable old_table;
  for (size_t i = 1; i <= 20; ++i) old_table[i] = {"Old " + std::to_string(i), 500, 9};
  ASSERT_FALSE(write_score_file(path, old_table));
  const std::string old_bytes = testing::read_file(path);

  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    // A file size limit makes every write past 1000 bytes fail, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    GameState state;
    state.scores_path = path;
    state.player_name = std::string(3000, 'W');
    state.points = 900;
    const HighScoreUpdate update = update_high_scores(state);
    const bool said_why =
        update.save_failure && update.save_failure->find("File too large") != std::string::npos;
    _exit(!update.written && said_why ? 0 : 1);
  }
  EXPECT_EQ(wait_for(game), 0);
  EXPECT_EQ(testing::read_file(path), old_bytes);
  EXPECT_EQ(files_in_directory(), (std::set<std::string>{"MARROWEN.TXT", "MARROWEN.TXT.lock"}));
}

}  // namespace
}  // namespace marrowen
