/*
 * Builds the terminal over the process's own stdin and stdout, whatever descriptors the caller
 * passes.
 */
#include "console/ansi_terminal.h"

#include <cstdio>

#include "console/plain_terminal.h"

namespace marrowen {

std::string colour_sequence(int) { return {}; }

std::unique_ptr<Terminal> make_ansi_terminal(int, int, bool) {
  return std::make_unique<PlainTerminal>(stdin, stdout);
}

}  // namespace marrowen
