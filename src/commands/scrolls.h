// The six magic scrolls, one per colour, each used up by reciting it: RECITE and the colour as the
// whole line. Reciting is refused while a monster is in the room.
#pragma once

#include <string_view>

#include "console/console.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr int kScrollCount = 6;

// Refuses a recital in front of the room's monster and empties the line, so that nothing later
// on the line matches it.
void refuse_recital(GameState& state, Console& console);

// Whether `line` is exactly the command line of a scroll that the player carries.
bool can_recite(const GameState& state, std::string_view line);

// Recites the scroll whose command line is exactly state.command, if that scroll is carried.
void recite_scroll(GameState& state, Console& console);

}  // namespace marrowen
