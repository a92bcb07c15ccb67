// Whole games from fuzz data: the bytes after the first one are typed at the game's prompts
// through the plain back end, from the title screens through the turn loop to the end sequence
// and the high-score file. The first byte chooses the start:
//
//   bits 0-1  0: the name Ann; 1: the developer name and its confirmation command as the first
//             command line, so that GOTO, CREATE and OBJ reach every room, monster and item;
//             2: the developer name alone (the first line decides); 3: the loading-trace name
//   bit 2     the screen mode: scrolling (Y) when clear, clearing (N) when set
//
// The seed is fixed and the pauses are off, so every input replays exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/plain_terminal.h"
#include "console/random.h"
#include "devmode/developer.h"
#include "fuzz_support.h"
#include "game/startup.h"
#include "posix/posix_score_files.h"
#include "world/game_state.h"

namespace {

// The name as the player types it: the game appends the blank that the codes end with.
std::string typed_name(std::string_view code) {
  return std::string(code.substr(0, code.size() - 1));
}

std::string start_of_game(uint8_t choice) {
  std::string start = "\n";  // Press RETURN
  switch (choice & 3) {
    case 0:
      start += "Ann\n";
      break;
    case 1:
    case 2:
      start += typed_name(marrowen::kDeveloperNameCode) + "\n";
      break;
    default:
      start += typed_name(marrowen::kTraceName) + "\n";
      break;
  }
  start += (choice & 4) != 0 ? "N\n" : "Y\n";
  if ((choice & 3) == 1) start += std::string(marrowen::kConfirmationCommand) + "\n";
  return start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string input = start_of_game(data[0]);
  input.append(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Every game starts without a high-score file, as on a fresh machine.
  const std::string scores = marrowen::fuzzing::scratch_directory() + "/MARROWEN.TXT";
  std::error_code ignored;
  std::filesystem::remove(scores, ignored);

  std::FILE* in = fmemopen(input.data(), input.size(), "r");
  if (in == nullptr) return 0;
  {
    marrowen::PlainTerminal terminal(in, marrowen::fuzzing::null_output());
    marrowen::fuzzing::FixedClock clock;
    marrowen::RandomSource random;
    marrowen::Console console(terminal, clock, random);
    console.set_pauses(false);
    marrowen::GameOptions options;
    options.seed = 1998;
    options.scores_path = scores;
    marrowen::PosixScoreFiles score_files;
    options.score_files = &score_files;
    marrowen::GameState state;
    const int status = marrowen::start_game(state, console, options);
    // The scratch directory is writable: a game must never fail to save there.
    if (status != 0) __builtin_trap();
  }
  std::fclose(in);
  return 0;
}
