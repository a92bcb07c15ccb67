// The game's main loop: a description pass whenever the player stands somewhere other than in
// the room described last, and a command pass for every line typed at the prompt. It leaves
// only by the end sequence (GameEnd) or the end of input (EndOfInput).
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

[[noreturn]] void run_turn_loop(GameState& state, Console& console);

// The prompt: hit points rounded (halves up) and points, then "P>"; returns the line read.
std::string read_command(GameState& state, Console& console);

// One command pass on the line in state.command: armour, the command chain, finish_command.
void obey_command(GameState& state, Console& console);

}  // namespace marrowen
