// The high-score file from fuzz data: the update at the end of a game (read the file, place the
// result, write it back) and the table screen. The first four bytes choose the result's points
// and level; the rest is the file as it lies on the disk.
//
// Besides the sanitizers' faults, the run stops when
//   - a number read from the file is not finite;
//   - the insertion pass leaves a table that was in descending order out of order;
//   - the file written back does not read back to the same names, or is not 60 lines ended by
//     CR LF;
//   - any file but the score file is left in its folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/plain_terminal.h"
#include "console/random.h"
#include "endgame/high_scores.h"
#include "endgame/score_file.h"
#include "fuzz_support.h"
#include "posix/posix_score_files.h"
#include "world/game_state.h"

namespace {

using marrowen::HighScoreTable;
using marrowen::kHighScoreEntries;

[[noreturn]] void broken() { __builtin_trap(); }

bool descending(const HighScoreTable& table) {
  for (int i = 2; i <= kHighScoreEntries; ++i) {
    if (table[static_cast<size_t>(i)].points > table[static_cast<size_t>(i - 1)].points) {
      return false;
    }
  }
  return true;
}

void expect_finite(const HighScoreTable& table) {
  for (int i = 1; i <= kHighScoreEntries; ++i) {
    const marrowen::HighScoreEntry& entry = table[static_cast<size_t>(i)];
    if (!std::isfinite(entry.points) || !std::isfinite(entry.level)) broken();
  }
}

void expect_sixty_crlf_lines(const std::string& text) {
  size_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (i == 0 || text[i - 1] != '\r') broken();
    ++lines;
  }
  if (lines != 60 || (!text.empty() && text.back() != '\n')) broken();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string path = marrowen::fuzzing::scratch_directory() + "/MARROWEN.TXT";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data) + 4, static_cast<std::streamsize>(size - 4));

  marrowen::PosixScoreFiles files;
  const marrowen::ScoreFileContents before = marrowen::read_score_file(files, path);
  if (before.read_failure) broken();  // a plain file in the scratch directory
  expect_finite(before.table);

  marrowen::GameState state;
  // Points from -8192 to 8191.75 in quarters, so that ties with the file's values happen.
  state.points = static_cast<float>((data[0] << 8 | data[1]) - 32768) / 4;
  state.level = static_cast<float>(data[2] % 48);

  const marrowen::HighScoreUpdate update = marrowen::update_high_scores(
      state, "Fuzz       (quit) [07-04-1998]", marrowen::HighScoreFile{path, &files});
  expect_finite(update.table);
  if (descending(before.table) && !descending(update.table)) broken();
  if (update.save_failure) broken();

  if (update.written) {
    const std::string written = slurp(path);
    expect_sixty_crlf_lines(written);
    const marrowen::ScoreFileContents after = marrowen::read_score_file(files, path);
    for (int i = 1; i <= kHighScoreEntries; ++i) {
      const auto row = static_cast<size_t>(i);
      if (after.table[row].name != update.table[row].name) broken();
    }
  }

  for (const auto& entry :
       std::filesystem::directory_iterator(marrowen::fuzzing::scratch_directory())) {
    if (entry.path().filename() != "MARROWEN.TXT") broken();
  }

  // The table screen, drawn through the plain back end; its "Press RETURN" meets the end of
  // the input.
  std::FILE* in = std::fopen("/dev/null", "r");
  if (in == nullptr) return 0;
  {
    marrowen::PlainTerminal terminal(in, marrowen::fuzzing::null_output());
    marrowen::fuzzing::FixedClock clock;
    marrowen::RandomSource random;
    marrowen::Console console(terminal, clock, random);
    marrowen::show_high_scores(update, console);
  }
  std::fclose(in);
  return 0;
}
