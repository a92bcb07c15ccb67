// The last screen of every game, whatever its end: the title and version, thanks, the maker's
// other games, the disclaimer, and one last RETURN.
#pragma once

#include <string_view>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

// Where the game's own documentation lies once the package is installed: the README there says
// how the releases are made and installed.
inline constexpr std::string_view kDownloadsAddress = "/usr/share/doc/marrowen/";

void show_closing(GameState& state, Console& console);

}  // namespace marrowen
