// The key handling of the line editor for a terminal in raw mode. It is fed the typed bytes one
// at a time, keeps the line by the same rule as every other line reader (keep_typed_byte), and
// builds the bytes that show the editing on the screen. It knows the column where the prompt
// ended, so the echo wraps at column 80 like the rest of the output (also on a wider terminal)
// and a deletion goes back up across a wrapped row. Waiting for bytes, and the short time out
// that tells a lone Escape from the start of a key's escape sequence, are the caller's.
#pragma once

#include <cstddef>
#include <string>

namespace marrowen {

class LineEditor {
 public:
  enum class Step { kReading, kLineEnded, kInputEnded };

  // `start_column` is where the first typed character goes, 1 to 81 (81: the prompt filled the
  // row, so the text starts on the next one).
  LineEditor(size_t max_chars, int start_column);

  Step feed(unsigned char byte);
  // No byte came soon after an Escape: it was the Escape key on its own. Inside a longer
  // sequence the sequence is dropped.
  void time_out();
  // True while the bytes of an escape sequence are awaited; the caller waits briefly for the
  // next byte and calls time_out() when none comes.
  bool in_escape() const { return escape_ != Escape::kNone; }

  // Shows the whole line again from its start column, for a screen whose cursor has been put at
  // the start of the prompt's row again with the prompt drawn.
  void redraw();

  const std::string& text() const { return line_; }
  // The bytes that show what was fed since the last call.
  std::string take_echo();

 private:
  enum class Escape { kNone, kStarted, kControlSequence, kSingleShift };

  Step feed_key(unsigned char byte);
  void add(unsigned char byte);
  // Echoes one kept byte at the cursor, going on to the next row first when this one is full.
  void show(unsigned char byte);
  void delete_last();
  void delete_all();

  size_t max_chars_;
  std::string line_;
  size_t chars_ = 0;
  bool dropping_char_ = false;
  std::string echo_;

  // Where the cursor stands, counted from the row of the prompt. Column 81 means the last column
  // of the row is written and the next character goes to the start of the next row.
  int start_column_;
  int column_;
  int rows_down_ = 0;

  Escape escape_ = Escape::kNone;
  bool sequence_has_parameters_ = false;
};

}  // namespace marrowen
