// The back end for a real terminal: the ANSI stream of console/ansi_stream.h and, when the input is
// a terminal too, the raw-mode line editor (Backspace and Left delete, a lone Escape clears the
// line, Enter ends it, Ctrl-D on an empty line ends the input). Output is gathered and written out
// at flush(). The terminal's own settings come back on every way out (see TtySession).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/terminal.h"

namespace marrowen {

// `colour` false writes no colour change at all (--color=never, NO_COLOR). The input is read
// with the line editor when `in_fd` is a terminal (and the output that terminal or a pipe), and
// line by line otherwise (then the Console echoes). When the window is resized below 80 by 25
// during a game, the warning is shown as a row of its own before the next prompt.
std::unique_ptr<Terminal> make_ansi_terminal(int in_fd, int out_fd, bool colour);

// The warning for an output terminal smaller than the game's 80 by 25 screen, or nothing (a big
// enough terminal, or no terminal at all).
std::optional<std::string> window_warning(int out_fd);

}  // namespace marrowen
