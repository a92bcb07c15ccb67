// The developer step of the command chain, run after every line while immortal mode is on:
// CREATE, GOTO, the confirmation command, the marker check, U, OBJ and CALC.
#pragma once

#include <string_view>

#include "console/console.h"
#include "world/command_words.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr std::string_view kTraceName = "PLOV ";
inline constexpr std::string_view kDeveloperNameCode = "WABEK472 ";
inline constexpr std::string_view kDeveloperMarkerName = "WABEK";
inline constexpr std::string_view kConfirmationCommand = "72";

// The words of the developer step, as it tests them: U floods the room the line ends in; the
// others are CREATE, GOTO, the confirmation command, OBJ and CALC.
constexpr bool floods_room(std::string_view line) { return line_is(line, "U"); }
constexpr bool is_developer_command(std::string_view line) {
  return line_begins(line, "CREATE ") || line_begins(line, "GOTO ") ||
         line_is(line, kConfirmationCommand) || line_is(line, "OBJ") || line_is(line, "CALC");
}

// Whether the flood of U changes room `room`: it is a room of the map not underwater yet.
bool flood_changes(const GameState& state, double room);

// Whether the developer step ends immortal mode on `line`: the mode is on under a name not yet
// confirmed, and the line is not the confirmation. The step then undoes the line's moves and sets
// the hit points to kMortalHitPoints.
bool ends_immortal_mode(const GameState& state, std::string_view line);
inline constexpr float kMortalHitPoints = 100;

void run_developer_commands(GameState& state, Console& console);
void show_point_totals(GameState& state, Console& console);

}  // namespace marrowen
