// The back end for the Windows console, and for colour forced into a pipe: the core's editing
// terminal writing UTF-8 to the standard output and, when both ends are the console, reading the
// keys with ReadConsoleInputW, turned into the bytes a terminal sends, so that they behave as on
// any other terminal. Ctrl-Z then Enter on an empty line, or Ctrl-D, ends the input. Otherwise the
// input is read line by line from the standard input (then the Console echoes).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "console/terminal.h"
#include "windows/console_session.h"

namespace marrowen {

// `session` must outlive the terminal. `colour` false writes no colour change at all.
std::unique_ptr<Terminal> make_console_terminal(const ConsoleSession& session, HANDLE in,
                                                HANDLE out, bool colour);

// Where the keys come from: fills `records` with the console's next input records (at least one)
// and returns false at the end of the input. The console's own is ReadConsoleInputW; tests hand
// in keys of their own.
using ConsoleRecordSource = std::function<bool(std::vector<INPUT_RECORD>& records)>;

// A terminal that reads its keys from `records` one by one, as from the console, and writes to
// `out`.
std::unique_ptr<Terminal> make_key_terminal(ConsoleRecordSource records, HANDLE out, bool colour);

}  // namespace marrowen
