// The last screen of every game, whatever its end: the title and version, thanks, the maker's
// other games, the disclaimer, and one last RETURN.
#pragma once

#include <string_view>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr std::string_view kDownloadsAddress = "https://www.example.com/marrowen/downloads/";

void show_closing(GameState& state, Console& console);

}  // namespace marrowen
