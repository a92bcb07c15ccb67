// The "Press RETURN" prompts of the end screens.
#pragma once

#include <string_view>

#include "console/console.h"

namespace marrowen {

// Reads one line at `prompt` and ignores it. The end of the input counts as RETURN, so that a
// game whose input runs out still enters its result and reaches the closing screen.
inline void wait_for_return(Console& console, std::string_view prompt) {
  try {
    console.read_line(prompt);
  } catch (const EndOfInput&) {
    console.end_line();
  }
}

}  // namespace marrowen
