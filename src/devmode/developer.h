// The developer step of the command chain, run after every line while immortal mode is on:
// CREATE, GOTO, the confirmation command, the marker check, U, OBJ and CALC.
#pragma once

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr const char* kTraceName = "PLOV ";
inline constexpr const char* kDeveloperNameCode = "WABEK472 ";
inline constexpr const char* kDeveloperMarkerName = "WABEK";
inline constexpr const char* kConfirmationCommand = "72";

void run_developer_commands(GameState& state, Console& console);
void show_point_totals(GameState& state, Console& console);

}  // namespace marrowen
