#include "endgame/end_sequence.h"

#include "game/game_end.h"

namespace marrowen {

void finish_command(GameState&, Console&) {}

void run_game_end(GameState&, Console&) { throw GameEnd{0}; }

}  // namespace marrowen
