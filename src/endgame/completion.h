// The congratulations screen for a player who brings back the cup, with its completion code: a
// prefix, the level, a letter for knights and one for everybody else, and a random multiple of
// a fixed number, which is checked outside the game.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr std::string_view kCompletionPrefix = "M1Q";
inline constexpr char kKnightTag = 'K';
inline constexpr char kOtherTag = 'A';
inline constexpr int kCompletionMultiplier = 37;
inline constexpr int kCompletionBase = 1000;
inline constexpr int kCompletionRange = 9000;

// The code for a game that ended at `level`, by a knight or not, with the random value r
// (0 <= r < 1): prefix, level text, tag letter, number text.
std::string completion_code(float level, bool knight, double r);

// Draws the screen, makes the code with one draw of the game's random numbers, waits for RETURN.
void show_completion(GameState& state, Console& console);

}  // namespace marrowen
