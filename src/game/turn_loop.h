// The game's main loop: a description pass whenever the player stands somewhere other than in
// the room described last, and a command pass for every line typed at the prompt. The game ends
// where a description pass would begin while the adventure is over: the loop then runs the end
// sequence and returns its exit status. The end of input (EndOfInput) is thrown through it.
//
// The loop is made of pieces that a front end handing in its lines one at a time (the agent
// session) runs in the same order: the description passes, the prompt, and the command pass,
// which is the command chain (dispatch_command) alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "endgame/high_scores.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr std::string_view kCommandPrompt = "P>";

// Returns the program's exit status: 0, or 1 when the high scores could not be saved.
// The end sequence keeps the result in `high_scores`.
int run_turn_loop(GameState& state, Console& console, const HighScoreFile& high_scores);

// Description passes until the player stands in the room described last. When the adventure is
// over where a pass would begin, runs the end sequence instead and returns its exit status.
std::optional<int> run_description_passes(GameState& state, Console& console,
                                          const HighScoreFile& high_scores);

// The figures that stand before the prompt: hit points rounded (halves up) and points.
void show_prompt_figures(const GameState& state, Console& console);

// The prompt, its figures and then kCommandPrompt; returns the line read.
std::string read_command(GameState& state, Console& console);

}  // namespace marrowen
