// The developer step of the command chain, run after every line while immortal mode is on:
// CREATE, GOTO, the confirmation command, the marker check, U, OBJ and CALC.
#pragma once

#include <string_view>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr std::string_view kTraceName = "PLOV ";
inline constexpr std::string_view kDeveloperNameCode = "WABEK472 ";
inline constexpr std::string_view kDeveloperMarkerName = "WABEK";
inline constexpr std::string_view kConfirmationCommand = "72";

void run_developer_commands(GameState& state, Console& console);
void show_point_totals(GameState& state, Console& console);

}  // namespace marrowen
