// The high-score file never loses a result and leaves nothing behind: games ending at the same
// moment in separate processes, a reader while another process writes (and is killed), a full
// disk and other failures, symbolic links and permission bits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "endgame/high_scores.h"
#include "endgame/score_file.h"
#include "posix/posix_score_files.h"
#include "support/run_program.h"

namespace marrowen {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

struct ScoreFileSafety : ::testing::Test {
  ~ScoreFileSafety() override { testing::remove_directory(directory); }

  // The exit status of a child, or -1 when it did not exit by itself.
  static int wait_for(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  static Names files_in(const std::string& folder) {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static void write_bytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A table of 20 entries "Old 1" to "Old 20" at 500 points each.
  static HighScoreTable old_table() {
    HighScoreTable table;
    for (size_t i = 1; i <= 20; ++i) table[i] = {"Old " + std::to_string(i), 500, 9};
    return table;
  }
  HighScoreUpdate enter(const std::string& name, float points, const std::string& at,
                        ScoreFileSystem& through) const {
    GameState state;
    state.points = points;
    state.level = 2;
    return update_high_scores(state, name, HighScoreFile{at, &through});
  }
  HighScoreUpdate enter(const std::string& name, float points) {
    return enter(name, points, path, files);
  }

  PosixScoreFiles files;
  std::string directory = testing::make_temporary_directory();
  std::string path = directory + "/MARROWEN.TXT";
};

// The real calls, with a pause between the lock and the read, as a slow disk would make it: a
// game let in while another is still at work then surely reads the table without that game's
// result.
class SlowReads : public PosixScoreFiles {
 public:
  ReadResult read_file(const std::string& path, const ByteTaker& take) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return PosixScoreFiles::read_file(path, take);
  }
};

TEST_F(ScoreFileSafety, TwelveGamesEndingAtOnceKeepAllTwelveResults) {
  // The first round starts with no file, so the games queue on the folder until one of them has
  // made the file; in the second the games wait on a file that the first to finish replaces,
  // and those that come a moment later find the new one.
  constexpr int kGames = 12;
  for (const int round : {1, 2}) {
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
        std::this_thread::sleep_for(std::chrono::microseconds(500 * i));
        SlowReads slow;
        const std::string name = "Round " + std::to_string(round) + " player " + std::to_string(i);
        _exit(enter(name, static_cast<float>(100 * round + i), path, slow).written ? 0 : 1);
      }
      games.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // every game reads the end of the pipe at once
    for (const pid_t pid : games) EXPECT_EQ(wait_for(pid), 0);
  }

  // Round 2's twelve above round 1's best eight.
  const HighScoreTable table = read_score_file(files, path).table;
  for (int i = 0; i < kGames; ++i) {
    EXPECT_EQ(table[static_cast<size_t>(kGames - i)].name, "Round 2 player " + std::to_string(i));
  }
  for (int i = 4; i < kGames; ++i) {
    EXPECT_EQ(table[static_cast<size_t>(2 * kGames - i)].name,
              "Round 1 player " + std::to_string(i));
  }
  EXPECT_EQ(files_in(directory), Names{"MARROWEN.TXT"});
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
      if (write_score_file(files, path, table)) _exit(1);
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

TEST_F(ScoreFileSafety, NothingButTheScoreFileIsLeftAfterAGame) {
  struct Case {
    const char* what;
    bool old_file;
    float points;
    bool written;
  };
  const Case cases[] = {
      {"a first game, with no file yet", false, 10, true},
      {"a first game below the empty table's 0 points", false, -5, false},
      {"a result that enters", true, 900, true},
      {"a result too low to enter", true, 20, false},
  };
  for (const Case& c : cases) {
    fs::remove(path);
    if (c.old_file) {
      ASSERT_FALSE(write_score_file(files, path, old_table()));
    }
    const std::string before = testing::read_file(path);
    const HighScoreUpdate update = enter("New", c.points);
    EXPECT_FALSE(update.save_failure) << c.what;
    EXPECT_EQ(update.written, c.written) << c.what;
    EXPECT_EQ(files_in(directory), c.written || c.old_file ? Names{"MARROWEN.TXT"} : Names{})
        << c.what;
    if (!c.written) {
      EXPECT_EQ(testing::read_file(path), before) << c.what;
    }
  }
}

TEST_F(ScoreFileSafety, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_FALSE(write_score_file(files, path, old_table()));
  const std::string old_bytes = testing::read_file(path);

  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    // A file size limit makes every write past 1000 bytes fail, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const HighScoreUpdate update = enter(std::string(3000, 'W'), 900);
    const bool said_why =
        update.save_failure && update.save_failure->find("File too large") != std::string::npos;
    _exit(!update.written && said_why ? 0 : 1);
  }
  EXPECT_EQ(wait_for(game), 0);
  EXPECT_EQ(testing::read_file(path), old_bytes);
  EXPECT_EQ(files_in(directory), Names{"MARROWEN.TXT"});
}

// The real calls, except that one of them fails the way a platform's call may.
class FailingScoreFiles : public PosixScoreFiles {
 public:
  enum class Step { kLock, kReplace };
  explicit FailingScoreFiles(Step step) : step_(step) {}
  LockResult lock(const std::string& path, double seconds) override {
    if (step_ == Step::kLock) return {LockStatus::kBusy, nullptr, "No locks available"};
    return PosixScoreFiles::lock(path, seconds);
  }
  Failure replace(const std::string& temporary, const std::string& path) override {
    if (step_ == Step::kReplace) return "Device or resource busy";
    return PosixScoreFiles::replace(temporary, path);
  }

 private:
  Step step_;
};

TEST_F(ScoreFileSafety, AFailedLockOrReplacementKeepsTheOldFileAndLeavesNothing) {
  struct Case {
    FailingScoreFiles::Step step;
    const char* failure;
  };
  const std::string target = path;
  const Case cases[] = {
      {FailingScoreFiles::Step::kLock, "cannot lock "},
      {FailingScoreFiles::Step::kReplace, "cannot replace "},
  };
  ASSERT_FALSE(write_score_file(files, path, old_table()));
  const std::string old_bytes = testing::read_file(path);
  for (const Case& c : cases) {
    FailingScoreFiles failing(c.step);
    const HighScoreUpdate update = enter("New", 900, path, failing);
    EXPECT_FALSE(update.written) << c.failure;
    ASSERT_TRUE(update.save_failure) << c.failure;
    EXPECT_TRUE(update.save_failure->starts_with(c.failure + target + ": "))
        << *update.save_failure;
    EXPECT_EQ(update.table[1].name, "New");  // the table is still shown with the result
    EXPECT_EQ(testing::read_file(path), old_bytes) << c.failure;
    EXPECT_EQ(files_in(directory), Names{"MARROWEN.TXT"}) << c.failure;
  }
}

TEST_F(ScoreFileSafety, ALinkStaysALinkAndTheFileItPointsToIsRewritten) {
  // The link lives in `directory`, the file it points to in a folder of its own.
  const std::string folder = directory + "/real";
  fs::create_directory(folder);
  const std::string real = folder + "/scores.txt";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // (name in directory, points to)
    bool file_there;
  };
  const Case cases[] = {
      {"a relative link", {{"MARROWEN.TXT", "real/scores.txt"}}, true},
      {"an absolute link", {{"MARROWEN.TXT", real}}, true},
      {"a link to a link", {{"MARROWEN.TXT", "middle"}, {"middle", "real/scores.txt"}}, true},
      {"a link to no file yet", {{"MARROWEN.TXT", "real/scores.txt"}}, false},
  };
  for (const Case& c : cases) {
    fs::remove(path);
    fs::remove(directory + "/middle");
    fs::remove(real);
    Names expected{"real"};
    for (const auto& [name, to] : c.links) {
      fs::create_symlink(to, directory + "/" + name);
      expected.insert(name);
    }
    if (c.file_there) {
      ASSERT_FALSE(write_score_file(files, real, old_table())) << c.what;
    }

    const HighScoreUpdate update = enter("Linked", 900);
    EXPECT_TRUE(update.written) << c.what;
    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(directory + "/" + name)) << c.what;
      EXPECT_EQ(fs::read_symlink(directory + "/" + name), to) << c.what;
    }
    EXPECT_TRUE(testing::read_file(real).starts_with("Linked\r\n 900 \r\n")) << c.what;
    EXPECT_EQ(files_in(directory), expected) << c.what;
    EXPECT_EQ(files_in(folder), Names{"scores.txt"}) << c.what;
  }
}

TEST_F(ScoreFileSafety, TheFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
  struct Case {
    int old_mode;  // -1: no file yet
    mode_t umask;
    int mode_after;
  };
  const Case cases[] = {
      {0640, 022, 0640}, {0640, 077, 0640},  // what the umask would take away is given back
      {0604, 022, 0604}, {0666, 022, 0666}, {-1, 022, 0644}, {-1, 027, 0640},
  };
  const mode_t saved = umask(022);
  for (const Case& c : cases) {
    fs::remove(path);
    if (c.old_mode >= 0) {
      write_bytes(path, "");
      ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.old_mode)), 0);
    }
    umask(c.umask);
    const HighScoreUpdate update = enter("New", 900);
    umask(022);
    EXPECT_TRUE(update.written) << std::oct << c.old_mode;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, static_cast<mode_t>(c.mode_after))
        << std::oct << "old " << c.old_mode << ", umask " << c.umask;
  }
  umask(saved);
}

}  // namespace
}  // namespace marrowen
