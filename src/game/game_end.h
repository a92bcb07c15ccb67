// How a game hands control back to start_game and main: the end sequence throws GameEnd with the
// program's exit status once the closing screen has been shown; nothing calls exit() deep inside,
// so whole games run in-process in tests.
#pragma once

namespace marrowen {

struct GameEnd {
  int exit_status = 0;  // 0, or 1 when the high scores could not be saved
};

}  // namespace marrowen
