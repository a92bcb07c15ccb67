// Start-up: seed the random numbers, build the credit text, show the two title screens, ask for
// the name and the screen mode, load the world, set the first state and enter the turn loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/score_file_system.h"
#include "world/game_state.h"
#include "world/world_reader.h"

namespace marrowen {

struct GameOptions {
  std::optional<uint64_t> seed;  // unset: seeded from the time of day
  std::string scores_path = "MARROWEN.TXT";
  ScoreFileSystem* score_files = nullptr;  // the front end's; without it no score is saved
};

// Plays one whole game on `console` and returns the program's exit status: 0 normally, also when
// the input ends during start-up or play; 1 when the end sequence could not save the high
// scores. A world data error is thrown on as WorldDataError.
int start_game(Console& console, const GameOptions& options);

// The same game on a state the caller owns, for tests that look at the state afterwards.
int start_game(GameState& state, Console& console, const GameOptions& options);

// The seed of a game started without one: the time of day, in microseconds since midnight.
uint64_t seed_from_clock(Clock& clock);

// Start-up on a state the caller owns, up to the first description: the random numbers seeded,
// the title screens shown and answered, the world loaded. start_game then enters the turn loop.
// Throws EndOfInput when the input ends during start-up.
void open_game(GameState& state, Console& console, const GameOptions& options);

// A game as start-up leaves it at the first description, without the title screens: the world
// loaded, the name (given without its appended blank) and screen answer set, the first values in
// place. Used by the tests, the benchmarks and the fuzz targets.
void load_new_game(GameState& state, std::string_view player_name = "Ann",
                   std::string_view scroll_answer = "Y");

// The pieces of the title screens.
void print_header_line(const GameState& state, Console& console);
void print_banner(Console& console);

}  // namespace marrowen
