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

namespace {
size_t room_row(double number) {
  if (!is_row(number, kRoomCount)) throw std::out_of_range("room number outside the map");
  return static_cast<size_t>(to_index(number));
}
}  // namespace

Room& PlayState::room(double number) { return rooms[room_row(number)]; }
const Room& PlayState::room(double number) const { return rooms[room_row(number)]; }
const RoomText& GameState::room_text(double number) const { return room_texts[room_row(number)]; }

bool PlayState::carries(double number) const {
  return is_row(number, kItemCount) && carried[static_cast<size_t>(to_index(number))] == 1;
}

}  // namespace marrowen
