// The high-score table: the insertion pass on fixture files, the exact bytes written, files that
// are damaged or cannot be written, and the table screen.
#include "endgame/high_scores.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "support/platform_score_files.h"
#include "support/run_program.h"
#include "support/test_game.h"

namespace marrowen {
namespace {

using testing::read_file;

struct HighScores : ::testing::Test {
  ~HighScores() override { testing::remove_directory(directory); }

  void write_file(const std::string& bytes) const {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // A file of 20 entries from (name, points) pairs, level 1 each; entries not given are
  // "E<n>" with 0 points.
  void write_table(const std::vector<std::pair<std::string, float>>& entries) const {
    std::string text;
    for (size_t i = 0; i < 20; ++i) {
      const bool given = i < entries.size();
      text += given ? entries[i].first : std::string("E").append(std::to_string(i + 1));
      text += "\r\n";
      text += ' ';  // appended piece by piece: g++ 12 at -O3 warns falsely on " " + string
      text += std::to_string(static_cast<int>(given ? entries[i].second : 0));
      text += " \r\n";
      text += " 1 \r\n";
    }
    write_file(text);
  }
  HighScoreUpdate enter(const std::string& name, float points, float level = 1) {
    GameState state;
    state.points = points;
    state.level = level;
    return update_high_scores(state, name, HighScoreFile{path, &files});
  }
  std::vector<std::string> names_in_file() {
    const HighScoreTable table = read_score_file(files, path).table;
    std::vector<std::string> names;
    for (size_t i = 1; i <= 20; ++i) names.push_back(table[i].name);
    return names;
  }

  testing::PlatformScoreFiles files;
  std::string directory = testing::make_temporary_directory();
  std::string path = directory + "/MARROWEN.TXT";
};

TEST_F(HighScores, TheInsertionPass) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, float>> table;
    float points;
    std::vector<std::string> first_names;  // entries 1.. after the pass
    std::string last_name;                 // entry 20 after the pass
  };
  std::vector<std::pair<std::string, float>> descending;
  for (int i = 1; i <= 20; ++i)
    descending.push_back({std::string("D").append(std::to_string(i)), 210.0f - 10 * i});
  const Case cases[] = {
      {"after the entries of equal points",
       descending,
       160,
       {"D1", "D2", "D3", "D4", "D5", "New", "D6"},
       "D19"},
      {"B moved down passes over C",
       {{"A", 100}, {"B", 50}, {"C", 50}, {"D", 30}},
       70,
       {"A", "New", "C", "B", "D", "E6"},  // E5 passes over the other entries of 0 and drops out
       "E20"},
      {"above everything", descending, 500, {"New", "D1", "D2"}, "D19"},
      {"equal to entry 20: nothing enters", descending, 10, {"D1", "D2"}, "D20"},
  };
  for (const Case& c : cases) {
    write_table(c.table);
    const HighScoreUpdate update = enter("New", c.points);
    EXPECT_TRUE(update.written) << c.what;
    const std::vector<std::string> names = names_in_file();
    for (size_t i = 0; i < c.first_names.size(); ++i) {
      EXPECT_EQ(names[i], c.first_names[i]) << c.what << ", entry " << i + 1;
    }
    EXPECT_EQ(names[19], c.last_name) << c.what;
    EXPECT_EQ(update.table[20].name, c.last_name) << c.what;
  }
}

TEST_F(HighScores, AResultBelowEntryTwentyLeavesTheFileByteForByte) {
  // LF line ends, an empty name and a leading blank: a rewrite would change all of them.
  std::string text = "\n 5\n 2\n";
  for (int i = 2; i <= 20; ++i) text += "  Knight" + std::to_string(i) + "\n 5\n 2\n";
  write_file(text);
  const HighScoreUpdate update = enter("Low", 4);
  EXPECT_FALSE(update.written);
  EXPECT_FALSE(update.save_failure);
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(update.table[1].name, kDefaultEntryName);  // shown with the default name
  EXPECT_EQ(update.table[2].name, "Knight2");
}

TEST_F(HighScores, TheBytesOfAWrittenFile) {
  // No file yet: every line reads as empty, so 20 default entries, then the result enters.
  std::filesystem::remove(path);
  EXPECT_TRUE(enter("Zed, \"the\" Bold", 1234, 7).written);
  std::string expected = "Zed, \"the\" Bold\r\n 1234 \r\n 7 \r\n";
  for (int i = 2; i <= 20; ++i) expected += "MERLIN (killed by Morgana)\r\n 0 \r\n 0 \r\n";
  EXPECT_EQ(read_file(path), expected);

  // Negative points keep their sign, fractions stay; a result equal to entry 20 rewrites the
  // file without entering, one below it leaves the file alone.
  write_table({{"A", 3}});
  std::string text = read_file(path);
  text.replace(text.rfind(" 0 \r\n 1 \r\n"), 10, "-5 \r\n 2.5 \r\n");
  write_file(text);
  EXPECT_FALSE(enter("Lower", -6).written);
  EXPECT_TRUE(enter("Equal", -5).written);
  EXPECT_EQ(read_file(path), text);

  // A name longer than 40 characters and a comma or a quote go into the file whole.
  const std::string long_name(70, 'L');
  enter(long_name, 900);
  EXPECT_EQ(names_in_file()[0], long_name);
}

TEST_F(HighScores, DamagedFilesReadWithoutHarm) {
  std::mt19937 bytes(7);
  std::string junk;
  for (int i = 0; i < 100000; ++i) junk += static_cast<char>(bytes());
  std::string many_lines;
  for (int i = 1; i <= 100; ++i) many_lines += "line" + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"binary junk", junk},
      {"one endless line", std::string(5'000'000, 'x')},
      {"more than 60 lines", many_lines},
      {"ends early", "Solo\r\n 77 \r\n"},
      {"odd numbers", "A\r\n1e999\r\n NAN\r\nB\r\n-1e999\r\n inf\r\nC\r\n +12.5e1x\r\n 1e\r\n"},
  };
  for (const Case& c : cases) {
    write_file(c.bytes);
    const HighScoreUpdate update = enter("New", 100);
    EXPECT_FALSE(update.save_failure) << c.what;
    const std::string written = read_file(path);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 60) << c.what;
    EXPECT_LE(written.size(), 20 * (kMaxScoreLineBytes + 40)) << c.what;
    for (size_t i = 1; i <= 20; ++i) {
      EXPECT_FALSE(update.table[i].name.empty()) << c.what;
      EXPECT_TRUE(std::isfinite(update.table[i].points)) << c.what;
    }
  }
  // Numbers in detail: too big is held at the largest float, anything that is no number is 0.
  write_file(cases[4].bytes);
  const HighScoreTable odd = read_score_file(files, path).table;
  EXPECT_EQ(odd[1].points, FLT_MAX);
  EXPECT_EQ(odd[1].level, 0);
  EXPECT_EQ(odd[2].points, -FLT_MAX);
  EXPECT_EQ(odd[2].level, 0);
  EXPECT_EQ(odd[3].points, 125);
  EXPECT_EQ(odd[3].level, 1);
  EXPECT_EQ(odd[4].name, "");

  // More than 60 lines: the rest is not read. An endless line is cut, and the next line read.
  write_file(many_lines);
  EXPECT_EQ(read_score_file(files, path).table[20].name, "line58");
  write_file(std::string(100'000, 'y') + "\r\n 9 \r\n 2 \r\n");
  const HighScoreTable cut = read_score_file(files, path).table;
  EXPECT_EQ(cut[1].name, std::string(kMaxScoreLineBytes, 'y'));
  EXPECT_EQ(cut[1].points, 9);
}

TEST_F(HighScores, EveryLineEndAndAnOverlongLineKeepTheEntriesThatCanBeRead) {
  // Entries "A1" to "A20" at 20 down to 1 points, their lines ended by `end`.
  auto table_with = [](const std::string& end, size_t long_name_at = 0) {
    std::string text;
    for (size_t i = 1; i <= 20; ++i) {
      std::string name = "A" + std::to_string(i);
      if (i == long_name_at) name += std::string(2'000'000, 'x');
      text += name + end + " " + std::to_string(21 - i) + " " + end + " 3 " + end;
    }
    return text;
  };
  struct Case {
    const char* what;
    std::string bytes;
    size_t name_8_length;  // the old entry 7, now 8: cut where it was too long
  };
  const Case cases[] = {
      {"CR LF", table_with("\r\n"), 2},
      {"LF alone", table_with("\n"), 2},
      {"CR alone, as some editors write", table_with("\r"), 2},
      {"a name line of 2 MB in the middle", table_with("\r\n", 7), kMaxScoreLineBytes},
  };
  for (const Case& c : cases) {
    write_file(c.bytes);
    const HighScoreUpdate update = enter("New", 100);
    EXPECT_TRUE(update.written) << c.what;
    const HighScoreTable table = read_score_file(files, path).table;
    EXPECT_EQ(table[1].name, "New") << c.what;
    for (size_t i = 2; i <= 20; ++i) {
      const std::string name = "A" + std::to_string(i - 1);
      EXPECT_EQ(table[i].name.substr(0, name.size()), name) << c.what << ", entry " << i;
      EXPECT_EQ(table[i].points, static_cast<float>(22 - i)) << c.what << ", entry " << i;
      EXPECT_EQ(table[i].level, 3) << c.what << ", entry " << i;
    }
    EXPECT_EQ(table[8].name.size(), c.name_8_length) << c.what;
  }

  // A file that has not ended its 60 lines within the bound is no table of ours: it is never
  // replaced. One byte short of the bound it is a damaged table, and replaced.
  struct Bound {
    size_t bytes;  // of one endless line
    bool replaced;
  };
  for (const Bound& bound : {Bound{kMaxScoreFileBytes - 1, true}, Bound{kMaxScoreFileBytes, false},
                             Bound{kMaxScoreFileBytes + 1, false}}) {
    const std::string endless = std::string(bound.bytes, 'x');
    write_file(endless);
    const HighScoreUpdate update = enter("New", 100);
    EXPECT_EQ(update.written, bound.replaced) << bound.bytes << " bytes";
    if (bound.replaced) continue;
    ASSERT_TRUE(update.save_failure) << bound.bytes << " bytes";
    EXPECT_EQ(*update.save_failure, path + " cannot be read: it is too long to be a score table");
    EXPECT_TRUE(read_file(path) == endless) << bound.bytes << " bytes";
  }
}

// The real calls, except that the lock is another program's for as long as `outcomes` says: one
// outcome for each wait the game asks for, the last one repeated.
class HeldElsewhere : public testing::PlatformScoreFiles {
 public:
  explicit HeldElsewhere(std::vector<LockStatus> outcomes) : outcomes_(std::move(outcomes)) {}
  LockResult lock(const std::string& path, double seconds) override {
    waits.push_back(seconds);
    const LockStatus outcome = outcomes_[std::min(waits.size(), outcomes_.size()) - 1];
    if (outcome == LockStatus::kHeld) return testing::PlatformScoreFiles::lock(path, seconds);
    return {outcome, nullptr, {}};
  }
  std::vector<double> waits;

 private:
  std::vector<LockStatus> outcomes_;
};

TEST_F(HighScores, ALockHeldByAnotherProgramIsSaidThenGivenUpOrEndedBySignal) {
  using Status = ScoreFileSystem::LockStatus;
  struct Case {
    const char* what;
    std::vector<Status> outcomes;
    std::vector<double> waits;
    bool said;
    const char* failure;  // nullptr: saved
  };
  const Case cases[] = {
      {"free at once", {Status::kHeld}, {1}, false, nullptr},
      {"let go after a while",
       {Status::kBusy, Status::kHeld},
       {1, kLockWaitSeconds - 1},
       true,
       nullptr},
      {"never let go",
       {Status::kBusy},
       {1, kLockWaitSeconds - 1},
       true,
       ": another program has held it for 30 seconds"},
      {"a signal while waiting",
       {Status::kBusy, Status::kStopped},
       {1, kLockWaitSeconds - 1},
       true,
       ": the game was ended while another program held it"},
      {"a signal before it is said",
       {Status::kStopped},
       {1},
       false,
       ": the game was ended while another program held it"},
  };
  write_table({{"Old", 50}});
  const std::string old_bytes = read_file(path);
  for (const Case& c : cases) {
    HeldElsewhere held(c.outcomes);
    int said = 0;
    GameState state;
    state.points = 100;
    const HighScoreUpdate update =
        update_high_scores(state, "New", HighScoreFile{path, &held}, [&said] { ++said; });
    EXPECT_EQ(held.waits, c.waits) << c.what;
    EXPECT_EQ(said, c.said ? 1 : 0) << c.what;
    EXPECT_EQ(update.table[1].name, "New") << c.what;  // shown either way
    if (c.failure == nullptr) {
      EXPECT_TRUE(update.written) << c.what;
      write_file(old_bytes);
    } else {
      EXPECT_FALSE(update.written) << c.what;
      EXPECT_EQ(update.save_failure, "cannot lock " + path + c.failure) << c.what;
      EXPECT_EQ(read_file(path), old_bytes) << c.what;
    }
  }
}

TEST(TemporaryNames, FitWhereTheFileNameFitsAndAreToldFromOtherFiles) {
  constexpr size_t kNameMax = 255;
  const std::string accented =
      std::string(200, 'a') + "\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(44, 'b');
  for (const std::string& name : {std::string("MARROWEN.TXT"), std::string(226, 'n'),
                                  std::string(227, 'n'), std::string(255, 'n'), accented}) {
    const std::string stem = temporary_stem(name, kNameMax);
    const std::string longest = temporary_file_name(stem, 4294967295, 4294967295u, 99);
    EXPECT_LE(longest.size(), kNameMax) << name.size();
    EXPECT_EQ(stem == name, name.size() <= 226) << name.size();
    EXPECT_NE(stem.find('\xc3'), stem.size() - 1) << "a character cut in two";
    int64_t process = 0;
    EXPECT_TRUE(is_temporary_of(longest, stem, &process));
    EXPECT_EQ(process, 4294967295);
  }
  // Two long names with the same start get stems of their own.
  EXPECT_NE(temporary_stem(std::string(250, 'n') + "1", kNameMax),
            temporary_stem(std::string(250, 'n') + "2", kNameMax));

  int64_t process = 0;
  for (const char* other :
       {"MARROWEN.TXT", "MARROWEN.TXT.tmp", "MARROWEN.TXT.tmp12", "MARROWEN.TXT.tmp12-3",
        "MARROWEN.TXT.tmp12-3-4.txt", "MARROWEN.TXT.tmp-1-2-3", "MARROWEN.TXT.tmpa-1-2",
        "MARROWEN.TXT.bak12-3-4", "OTHER.TXT.tmp12-3-4", "MARROWEN.TXT.tmp12-3-4-5"}) {
    EXPECT_FALSE(is_temporary_of(other, "MARROWEN.TXT", &process)) << other;
  }
  EXPECT_TRUE(is_temporary_of("MARROWEN.TXT.tmp12-3-4", "MARROWEN.TXT", &process));
  EXPECT_EQ(process, 12);
}

TEST_F(HighScores, TheTemporariesThatKilledGamesLeftAreRemovedAndNothingElse) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser's file system has no other processes";
#endif
  const std::string gone = "2147483000";  // a process number that no process has
  const std::vector<std::pair<std::string, bool>> files_there = {
      {"MARROWEN.TXT.tmp" + gone + "-0-0", false},  // left by a killed game: removed
      {"MARROWEN.TXT.tmp" + gone + "-7-1", false},
      {"MARROWEN.TXT.tmp" + gone + "-0-0.txt", true},  // not of the game's naming: kept
      {"MARROWEN.TXT.tmp-notes", true},
      {"OTHER.TXT.tmp" + gone + "-0-0", true},
      {"MARROWEN.TXT.bak", true},
  };
  write_table({{"Old", 50}});
  for (const auto& [name, kept] : files_there) {
    std::ofstream(directory + "/" + name) << "x";
  }
  EXPECT_TRUE(enter("New", 100).written);
  for (const auto& [name, kept] : files_there) {
    EXPECT_EQ(std::filesystem::exists(directory + "/" + name), kept) << name;
  }
}

TEST_F(HighScores, FilesThatCannotBeWrittenSayWhy) {
  struct Case {
    const char* what;
    std::string path;
    const char* reason;
  };
  std::filesystem::create_directory(path);
  const Case cases[] = {
      {"a directory of that name", path, "Is a directory"},
      {"no such directory", directory + "/missing/MARROWEN.TXT", "No such file or directory"},
#ifdef _WIN32
      {"a device of that name, which must not hang the game", "NUL", "not a regular file"},
#elif defined(__EMSCRIPTEN__)
      // The browser build's file system has devices but no pipes.
      {"a device of that name, which must not hang the game", "/dev/null", "not a regular file"},
#else
      {"a pipe of that name, which must not hang the game", directory + "/PIPE.TXT",
       "not a regular file"},
#endif
  };
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  ASSERT_EQ(mkfifo((directory + "/PIPE.TXT").c_str(), 0600), 0);
#endif
  for (const Case& c : cases) {
    GameState state;
    state.points = 10;
    const HighScoreUpdate update = update_high_scores(state, "Ann", HighScoreFile{c.path, &files});
    EXPECT_FALSE(update.written) << c.what;
    ASSERT_TRUE(update.save_failure) << c.what;
    EXPECT_NE(update.save_failure->find(c.reason), std::string::npos) << *update.save_failure;
    EXPECT_EQ(update.table[1].name, "Ann") << c.what;  // the table is still shown with it
  }
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(HighScores, TheTableScreenInColumns) {
  HighScoreUpdate update;
  for (size_t i = 1; i <= 20; ++i) {
    update.table[i] = {"Player" + std::to_string(i), 1000.0f - static_cast<float>(i), 12};
  }
  update.table[1].name = std::string(38, 'a') + "bcdef";
  update.table[2].name = "Esc\x1b[2J\x07 \x7f ok \xc2\x9b bad\xff caf\xc3\xa9";
  // Every control of text direction, which would reorder the rest of the row.
  update.table[3].name =
      "LRE\u202A RLE\u202B PDF\u202C LRO\u202D RLO\u202E LRI\u2066 RLI\u2067 FSI\u2068 PDI\u2069";
  testing::RecordingTerminal terminal;
  testing::FakeClock clock;
  RandomSource random;
  Console console(terminal, clock, random);
  show_high_scores(update, console);
  const auto rows = terminal.page_rows();
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[0].text, "Name                                        Level      Points");
  EXPECT_EQ(rows[0].colours[0], 13);
  // Rank and name from column 1, level from column 46, points from column 55.
  auto row = [](const std::string& rank_and_name, size_t width, const char* points) {
    return rank_and_name + std::string(45 - width, ' ') + " 12 " + std::string(5, ' ') + points;
  };
  EXPECT_EQ(rows[1].text, row(" 1 . " + std::string(38, 'a') + "bc", 45, " 999 "));
  EXPECT_EQ(rows[2].text, row(" 2 . Esc?[2J? ? ok ?? bad? caf\xc3\xa9", 31, " 998 "));
  EXPECT_EQ(rows[3].text, row(" 3 . LRE? RLE? PDF? LRO? RLO? LRI? RLI? FSI? ", 45, " 997 "));
  EXPECT_EQ(rows[10].text, row(" 10 . Player10", 14, " 990 "));
  EXPECT_EQ(rows[1].colours[1], 14);
  EXPECT_EQ(rows[1].colours[5], 7);
  EXPECT_EQ(rows[1].text.find("12"), 46u);   // the level's first digit in column 47
  EXPECT_EQ(rows[1].text.find("999"), 55u);  // the points' first digit in column 56
  EXPECT_EQ(rows[21].text, "");
  EXPECT_EQ(rows[22].text, "Press RETURN");

  // When the scores could not be saved, the screen says so before the prompt.
  update.save_failure = "MARROWEN.TXT: No space left on device";
  show_high_scores(update, console);
  const auto failed = terminal.page_rows();
  ASSERT_EQ(failed.size(), 24u);
  EXPECT_EQ(failed[22].text,
            "The high scores could not be saved: MARROWEN.TXT: No space left on device");
  EXPECT_EQ(failed[23].text, "Press RETURN");
}

}  // namespace
}  // namespace marrowen
