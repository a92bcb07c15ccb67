// Loading the world tables from the world data, strictly in order.
#pragma once

#include <functional>
#include <string>

#include "world/game_state.h"
#include "world/world_reader.h"

namespace marrowen {

// Reads the 12 credit codes and returns the credit text.
std::string load_credit(WorldDataReader& reader);

// Called after each of the seven numbers of room `room` while the loading trace is on.
using LoadTrace = std::function<void(int room)>;

// Reads items, monsters, rooms, notices and level thresholds into the state's tables. Throws
// WorldDataError; the caller must then use no part of the world.
void load_world(WorldDataReader& reader, GameState& state, const LoadTrace& trace = nullptr);

}  // namespace marrowen
