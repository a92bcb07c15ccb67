// A back end in front of another: everything goes to the screen behind it, and the plain text of
// it, the rows as plain mode writes them with the typed lines included, goes to a transcript as
// well. The transcript is written out at every prompt, so that it is whole up to there when the
// game is stopped.
#pragma once

#include <memory>

#include "console/plain_terminal.h"
#include "platform/byte_stream.h"
#include "console/terminal.h"

namespace marrowen {

class TranscriptTerminal : public Terminal {
 public:
  TranscriptTerminal(std::unique_ptr<Terminal> screen, std::unique_ptr<ByteSink> transcript)
      : screen_(std::move(screen)), rows_(std::move(transcript)) {}

  void write(std::string_view text, int colour) override;
  void write_measured(std::string_view text, int colour, int columns) override;
  void line_feed() override;
  void clear() override;
  void move_to(int row, int column) override;
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return screen_->echoes_input(); }
  void flush() override;
  // The screen's: the transcript is the player's copy, and a game goes on without it.
  Failure failure() const override { return screen_->failure(); }
  std::optional<WindowSize> window_size() override { return screen_->window_size(); }

 private:
  // Declared first so that it is closed last, after the transcript's last row.
  std::unique_ptr<Terminal> screen_;
  PlainRowWriter rows_;
};

}  // namespace marrowen
