// A whole game for the command tests, with the player put straight into a room (as if it had
// just been described) and given items, so a test reads as: where, holding what, which line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatch.h"
#include "support/test_game.h"

namespace marrowen::testing {

struct CommandGame : TestGame {
  // Like dispatch(), but the rows with their colours.
  std::vector<ScreenRow> dispatch_rows(std::string_view line) {
    printed();
    state.command = std::string(line);
    dispatch_command(state, console);
    return terminal.rows();
  }
  const std::string& monster_name(int room_number) {
    return state.monsters[static_cast<size_t>(room(room_number).monster)].name;
  }
};

}  // namespace marrowen::testing
