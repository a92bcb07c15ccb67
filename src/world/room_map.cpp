/*
 * Undoes a move already written to current_room, with described_room as the fallback.
 */
#include "world/room_map.h"

namespace marrowen {

void refuse_room_off_the_map(GameState& state, Console& console) {
  console.print_line("Room under construction :-(");
  state.current_room = state.described_room;
}

}  // namespace marrowen
