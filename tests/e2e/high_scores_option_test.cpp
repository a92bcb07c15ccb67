// --high-scores: the table of the high-score file printed as plain rows without playing, its
// columns in place whatever the names' characters.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/text_width.h"
#include "support/run_program.h"

namespace marrowen::testing {
namespace {

// Runs the built program with --high-scores on a chosen score file and checks the rows it prints:
// how many there are, their default text, and where the level and the points start. Output is
// split into rows first, and positions are then counted in display columns instead of bytes. The
// score path lies in a directory that the fixture makes and removes; the directory a program run
// reports is a separate one, which the test body removes.
std::vector<std::string> rows_of(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  return rows;
}

// The display column where `part` starts in `row` (1 for the first column).
int column_of(const std::string& row, const std::string& part) {
  // The search goes from the right, so the same text inside a name is passed over for the cell
  // behind it. Absent text gives -1, which equals no expected column.
  const size_t at = row.rfind(part);
  return at == std::string::npos ? -1 : text_columns(row.substr(0, at)) + 1;
}

struct HighScoresOption : ::testing::Test {
  void SetUp() override { directory = make_temporary_directory(); }
  void TearDown() override { remove_directory(directory); }
  std::string directory;
};

TEST_F(HighScoresOption, AMissingFileShowsTheTwentyDefaultEntries) {
  const ProgramRun run = run_program({"--high-scores", "--scores", directory + "/none.txt"}, "");
  remove_directory(run.directory);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> rows = rows_of(run.out);
  ASSERT_EQ(rows.size(), 21u) << run.out;
  EXPECT_EQ(rows[0], "Name                                        Level      Points");
  EXPECT_EQ(rows[1], " 1 . MERLIN (killed by Morgana)               0        0 ");
  EXPECT_EQ(rows[20], " 20 . MERLIN (killed by Morgana)              0        0 ");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST_F(HighScoresOption, NamesAreCutByDisplayColumnsAndTheColumnsStayInPlace) {
  const std::string wide = [] {
    std::string name;
    for (int i = 0; i < 19; ++i) name += "\xe6\xbc\xa2";  // 38 columns
    return name + "a\xef\xbc\xa1\xef\xbc\xa1";            // 39, and the next would cross 40
  }();
  // The second name is two literals because a hex escape takes in as many hex digits as follow:
  // joined, the e would become part of \xa9.
  const std::vector<std::string> names = {"Ann 12/23",
                                          "Ren\xc3\xa9"
                                          "e 12/23",
                                          wide, std::string(50, 'x')};
  std::ofstream file(directory + "/scores.txt", std::ios::binary);
  for (size_t i = 0; i < 20; ++i) {
    const std::string name = i < names.size() ? names[i] : "";
    file << name << "\r\n " << 900 - i << " \r\n " << 9 << " \r\n";
  }
  // Closing flushes the stream, so the program started next finds all 20 entries on the disk.
  file.close();

  const ProgramRun run = run_program({"--high-scores", "--scores", directory + "/scores.txt"}, "");
  remove_directory(run.directory);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = rows_of(run.out);
  ASSERT_EQ(rows.size(), 21u) << run.out;
  for (size_t i = 1; i <= names.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    EXPECT_EQ(column_of(rows[i], " 9 "), 46);
    EXPECT_EQ(column_of(rows[i], " " + std::to_string(900 - (i - 1)) + " "), 55);
  }
  // Six bytes are the two last characters, three bytes each. Without them the name is 39 columns
  // wide; another double-width character would end at 41, so a space fills column 40.
  EXPECT_NE(rows[3].find(wide.substr(0, wide.size() - 6) + " "), std::string::npos);
  EXPECT_EQ(rows[3].find(wide), std::string::npos) << "the name ran over 40 columns";
  EXPECT_NE(rows[4].find(std::string(40, 'x') + " "), std::string::npos);
  EXPECT_EQ(rows[4].find(std::string(41, 'x')), std::string::npos);
}

TEST_F(HighScoresOption, AFileThatCannotBeReadIsAnError) {
  // The path exists but is a directory, unlike the missing file, which gives the default table and
  // status 0.
  const ProgramRun run = run_program({"--high-scores", "--scores", directory}, "");
  remove_directory(run.directory);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("the high scores cannot be read"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace marrowen::testing
