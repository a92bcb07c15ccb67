// The end of the adventure: the QUIT test after every line, and the end sequence (summary,
// completion screen, high scores, closing screen) that the room description hands over to.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// After the command chain: QUIT, and the reminder to type L once the adventure is over.
void finish_command(GameState& state, Console& console);

// Runs the whole end sequence and ends the game by throwing GameEnd; never returns. The exit
// status is 1 when the high scores could not be saved, else 0.
[[noreturn]] void run_game_end(GameState& state, Console& console);

}  // namespace marrowen
