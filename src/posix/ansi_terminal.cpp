/*
 * Builds the game's terminal from two descriptors: the screen is made first, and its mode then
 * decides whether typed input comes key by key or as buffered lines.
 */
#include "posix/ansi_terminal.h"

#include "console/editing_terminal.h"
#include "posix/fd_stream.h"
#include "posix/tty_ports.h"

namespace marrowen {

std::unique_ptr<Terminal> make_ansi_terminal(int in_fd, int out_fd, bool colour) {
  auto screen = std::make_unique<TtyScreen>(
      in_fd, out_fd, TtySession::Setup{reads_keys_itself(in_fd, out_fd), colour, "\r\n"});
  // The session resets the attributes on every way out, the end included.
  const EditingTerminal::Setup setup{.colour = colour, .reset_attributes_at_end = false};
  // Asked before the screen is moved away, since either branch hands its ownership to the
  // terminal.
  if (screen->raw()) {
    return std::make_unique<EditingTerminal>(std::move(screen), std::make_unique<KeyReader>(in_fd),
                                             setup);
  }
  return std::make_unique<EditingTerminal>(
      std::move(screen),
      std::make_unique<BufferedLineSource>(std::make_unique<FdByteSource>(in_fd)), setup);
}

}  // namespace marrowen
