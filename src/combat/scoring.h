// Kill scores and the level table. A monster is worth a score worked out from its three table
// numbers; points above a threshold of the level table raise the level, up to four levels at
// the end of one fight, and a high-level player who carries the SPIRAL OF TRUTH is knighted once.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// floor(0.5 x (0.35 x hit points + weapon x weapon + points)) of the monster's row as it stands
// now (the phoenix's row changes as it rises). 0 for a number outside the monster table.
double kill_score_of(const GameState& state, int monster);

// The hit points that each level rise gives: 10 + draw(level) + level / 4, drawn once at the end
// of a fight from the level held before any rise.
double draw_level_gain(const GameState& state, RandomSource& random);

// Up to four level rises (with `gain`, gain + 4, gain + 5 and gain hit points), then knighthood
// when due. Makes no rise once the level has reached the top of the table.
void level_check(GameState& state, Console& console, double gain);

}  // namespace marrowen
