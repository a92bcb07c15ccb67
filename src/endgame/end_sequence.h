// The end of the adventure: the QUIT test after every line, and the end sequence (summary,
// completion screen, high scores, closing screen) that the turn loop runs instead of the next
// room description.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "endgame/high_scores.h"
#include "platform/clock.h"
#include "world/command_words.h"
#include "world/game_state.h"

namespace marrowen {

// The line that quits, as finish_command tests it.
constexpr bool asks_quit(std::string_view line) { return line_is(line, "QUIT"); }

// After the command chain: QUIT, and the reminder to type L once the adventure is over.
void finish_command(GameState& state, Console& console);

// The name under which the high-score table keeps this game: the player's name padded with
// blanks to 10 columns, then the tags of the end (killed by, quit, knight, immortal, cup) and the
// date, " [MM-DD-YY]".
std::string entry_name(const GameState& state, const Date& date);

// A death, a quit or the cup: the adventure is over, and the next description pass ends the game.
bool adventure_over(const GameState& state);

// Runs the whole end sequence, to the last RETURN of the closing screen, and returns the
// program's exit status: 1 when the high scores could not be saved, else 0.
int run_game_end(GameState& state, Console& console, const HighScoreFile& high_scores);

}  // namespace marrowen
