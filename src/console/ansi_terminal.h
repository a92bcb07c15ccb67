// The back end for a real terminal: ANSI screen control (colour n as ESC[0;<fg>m, blinking
// colours as ESC[0;5;<fg>m, clear as ESC[H ESC[2J, locate as ESC[row;colH) and, when the input
// is a terminal too, the raw-mode line editor (Backspace and Left delete, a lone Escape clears
// the line, Enter ends it). The terminal's own settings come back on every way out: normal end,
// end of input, SIGINT, SIGTERM, SIGHUP; Ctrl-Z suspends and resumes in raw mode again.
#pragma once

#include <memory>

#include "console/terminal.h"

namespace marrowen {

// `colour` false writes no colour changes (--color=never, NO_COLOR). The input is read with the
// line editor when `in_fd` is a terminal, and line by line otherwise.
std::unique_ptr<Terminal> make_ansi_terminal(int in_fd, int out_fd, bool colour);

// The SGR sequence for game colour 0..31 (16..31 blink).
std::string colour_sequence(int colour);

}  // namespace marrowen
