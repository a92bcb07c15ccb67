// The back end for the browser page: the core's editing terminal, writing the same ANSI stream as
// a real terminal to the page's terminal widget and reading the keys the page queues. A read waits
// for the page without blocking it: the game is built with Asyncify, and a wait hands control back
// to the browser until a key or the Escape time out comes.
#pragma once

#include <memory>

#include "console/terminal.h"

namespace marrowen {

// `colour` false writes no colour change at all (?color=never).
std::unique_ptr<Terminal> make_web_terminal(bool colour);

}  // namespace marrowen
