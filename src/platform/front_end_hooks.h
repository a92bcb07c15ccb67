// What the game asks of a front end beyond its Terminal: a few calls made at fixed moments of the
// game. Each may be left empty; the core then goes on as though it had been called.
#pragma once

#include <functional>
#include <string>

namespace marrowen {

// What the game asks of its front end beyond the Terminal; each part may be left empty.
struct FrontEndHooks {
  // A warning when the window is smaller than the game's 80 by 25 screen; empty when it fits.
  std::function<std::string()> window_warning;
  // Called when the end sequence begins: from then on closing the terminal ends only the input,
  // so that the result is still entered.
  std::function<void()> end_sequence_begins;
};

}  // namespace marrowen
