/*
 * Holds the out-of-line throw that room_row() ends in for a bad number.
 */
#include "world/game_state.h"

#include <stdexcept>

namespace marrowen {

void throw_room_outside_map() { throw std::out_of_range("room number outside the map"); }

}  // namespace marrowen
