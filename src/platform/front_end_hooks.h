// What the game asks of a front end beyond its screen: a call made at a fixed moment of the
// game. It may be left empty; the core then goes on as though it had been called. It is called
// from the thread that plays the game, never from a signal handler.
#pragma once

#include <functional>

namespace marrowen {

struct FrontEndHooks {
  // Called when the end sequence begins: from then on closing the terminal ends only the input,
  // so that the result is still entered.
  std::function<void()> end_sequence_begins;
};

}  // namespace marrowen
