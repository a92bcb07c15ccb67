// The back end for a real terminal: the core's editing terminal on the player's terminal, put in
// raw mode when the input is that terminal too (see TtySession for how the terminal's own
// settings come back on every way out).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/terminal.h"

namespace marrowen {

// `colour` false writes no colour change at all (--color=never, NO_COLOR). The input is read
// key by key when `in_fd` is a terminal (and the output that terminal or a pipe), and line by
// line otherwise (then the Console echoes).
std::unique_ptr<Terminal> make_ansi_terminal(int in_fd, int out_fd, bool colour);

}  // namespace marrowen
