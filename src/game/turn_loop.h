// The game's main loop: a description pass whenever the player stands somewhere other than in
// the room described last, and a command pass for every line typed at the prompt. The game ends
// where a description pass would begin while the adventure is over: the loop then runs the end
// sequence and returns its exit status. The end of input (EndOfInput) is thrown through it.
#pragma once

#include "console/console.h"
#include "endgame/high_scores.h"
#include "world/game_state.h"

namespace marrowen {

// Returns the program's exit status: 0, or 1 when the high scores could not be saved.
// The end sequence keeps the result in `high_scores`.
int run_turn_loop(GameState& state, Console& console, const HighScoreFile& high_scores);

// The prompt: hit points rounded (halves up) and points, then "P>"; returns the line read.
std::string read_command(GameState& state, Console& console);

// One command pass on the line in state.command: armour, the command chain, finish_command.
void obey_command(GameState& state, Console& console);

}  // namespace marrowen
