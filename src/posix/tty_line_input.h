// Typed lines from a terminal for the plain back end (TERM=dumb or unset, or the output going to
// a pipe or a file), so that each typed line is shown once:
//   - output to that terminal: read in the terminal's own line mode, which shows the keys; the
//     game does not show the line again;
//   - output to a pipe (`marrowen | tee log`): the keys are read one by one without the
//     terminal's echo and echoed into the output as they are typed, each key written out at
//     once, a deletion as back, blank, back, so that the log holds the line once too;
//   - output to a file: the terminal's line mode shows the keys, and the game writes the line
//     into the file.
// In line mode the escape sequences of keys such as the arrows are dropped whole. Each way of
// reading keeps a TtySession, so that the terminal's modes come back and the row the prompt
// left open is ended on every way out.
#pragma once

#include <memory>

#include "platform/byte_stream.h"
#include "platform/line_input.h"

namespace marrowen {

// The plain back end's input and output for a player at a terminal. The output is `out_fd` as
// it is, but for one thing: where the terminal's line mode has ended the row of a typed line
// itself, the game's own end of that row is left out, so that no blank row comes between.
struct TtyPlainStreams {
  std::unique_ptr<LineInput> input;
  std::unique_ptr<ByteSink> output;
};

// For `in_fd` a terminal; `out_fd` is where the plain back end writes.
TtyPlainStreams make_tty_plain_streams(int in_fd, int out_fd);

}  // namespace marrowen
