/*
 * Turns the floats that number rows into bounds-checked lookups: is_row decides, and when it
 * refuses, the others throw, fall back to row 0 or answer false.
 */
#include "world/game_state.h"

#include <stdexcept>

#include "console/numbers.h"

namespace marrowen {

bool is_row(double number, int count) {
  const long long index = to_index(number);
  return index >= 0 && index <= count;
}

int row_or_zero(double number, int count) {
  return is_row(number, count) ? static_cast<int>(to_index(number)) : 0;
}

// Casting const away is allowed because this overload runs on a non-const GameState.
Room& GameState::room(double number) {
  return const_cast<Room&>(static_cast<const GameState&>(*this).room(number));
}

const Room& GameState::room(double number) const {
  if (!is_row(number, kRoomCount)) {
    throw std::out_of_range("room number outside the map");
  }
  return rooms[static_cast<size_t>(to_index(number))];
}

bool GameState::carries(double number) const {
  return is_row(number, kItemCount) && carried[static_cast<size_t>(to_index(number))] == 1;
}

}  // namespace marrowen
