// The key handling of the game's own line editor, for a terminal read key by key. It is fed the
// typed bytes one at a time, keeps the line by the same rule as every other line reader
// (keep_typed_byte; only a byte that continues no UTF-8 character is dropped), and builds the bytes
// that show the editing on the screen. On a screen with cursor control it knows the column where
// the prompt ended, so the echo wraps at column 80 like the rest of the output (also on a wider
// terminal) and a deletion goes back up across a wrapped row; columns are display columns (a wide
// character takes two, a combining mark none). Into a stream without cursor control (a pipe) a
// deletion is shown the way a terminal's own line mode shows it: back, blank, back.
//
// Keys: Backspace and Left delete the last character, Up and Down recall earlier lines from a
// LineHistory, a lone Escape clears the line, Enter ends it, Ctrl-D on an empty line ends the
// input (and, where asked, Ctrl-Z then Enter, as on a Windows console); other keys, their escape
// sequences and the control characters (C0 and C1) are dropped. The editor waits for nothing
// itself: an Escape followed by `[` or `O` starts a sequence that is read to its final byte
// however slowly it comes, and whether an Escape stood alone is told by the caller, who calls
// time_out() when no byte came within kEscapeWaitMs after it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace marrowen {

// The lines typed so far in this game, oldest first, for Up and Down. Bounded; an empty line or
// one equal to the newest is not kept again.
class LineHistory {
 public:
  void add(const std::string& line);
  size_t size() const { return lines_.size(); }
  const std::string& at(size_t i) const { return lines_[i]; }

 private:
  static constexpr size_t kMaxLines = 200;
  std::deque<std::string> lines_;
};

class LineEditor {
 public:
  enum class Step { kReading, kLineEnded, kInputEnded };
  enum class Echo {
    kCursorControl,  // an ANSI terminal: deletions move the cursor and erase
    kStream,         // a pipe: back, blank, back; no escape byte, no wrap of its own
  };

  // How long an Escape with nothing after it waits before it counts as the Escape key, as
  // terminal editors wait.
  static constexpr int kEscapeWaitMs = 100;

  struct Setup {
    // Read by Up and Down (none when null); adding the finished line to it is the caller's.
    const LineHistory* history = nullptr;
    Echo echo = Echo::kCursorControl;
    // Ctrl-Z on an empty line, shown as ^Z, then Enter ends the input; any other key takes the
    // ^Z back and counts as itself.
    bool ctrl_z_ends_input = false;
  };

  // `start_column` is where the first typed character goes, 1 to 81 (81: the prompt filled the
  // row, so the text starts on the next one).
  LineEditor(size_t max_chars, int start_column, Setup setup);
  LineEditor(size_t max_chars, int start_column) : LineEditor(max_chars, start_column, Setup{}) {}

  Step feed(unsigned char byte);
  // No byte came within kEscapeWaitMs after an Escape: it was the Escape key on its own.
  void time_out();
  // True while a lone Escape may still turn out to start a key's sequence; the caller waits
  // kEscapeWaitMs for the next byte and calls time_out() when none comes.
  bool in_escape() const { return escape_ == Escape::kStarted; }

  // Shows the whole line again from its start column, for a screen whose cursor has been put at
  // the start of the prompt's row again with the prompt drawn.
  void redraw();
  // Rows the cursor stands below the row where the input starts.
  int rows_down() const { return rows_down_; }

  const std::string& text() const { return line_; }
  // True while the last character of text() awaits the rest of its bytes; it is shown once whole
  // (or once another key cuts it short).
  bool char_pending() const { return pending_from_ != std::string::npos; }
  // The bytes that show what was fed since the last call.
  std::string take_echo();

 private:
  enum class Escape { kNone, kStarted, kControlSequence, kSingleShift };
  // Where a kept character stands on the screen.
  struct Place {
    size_t bytes;
    int row;  // below the prompt's row
    int column;
    int width;
  };

  Step feed_key(unsigned char byte);
  // Takes a shown ^Z back; true when it was there.
  bool take_back_ctrl_z();
  void key_in_sequence(unsigned char final_byte);
  void add(unsigned char byte);
  // Echoes the character in line_ bytes `from` to `to`, going on to the next row
  // first when it does not fit on this one.
  void show(size_t from, size_t to);
  void show_pending();
  // Takes the last character off the screen (not off the line); returns where it stood.
  Place unshow_last();
  void delete_last();
  void delete_all();
  void recall(int step);
  void replace_line(const std::string& text);

  size_t max_chars_;
  const LineHistory* history_;
  Echo echo_style_;
  bool ctrl_z_ends_input_;
  bool ctrl_z_ = false;  // a Ctrl-Z on the empty line awaits Enter
  bool ctrl_z_shown_ = false;
  std::string line_;
  size_t chars_ = 0;
  bool dropping_char_ = false;
  std::string echo_;
  std::vector<Place> places_;
  // Bytes of a UTF-8 character kept in line_ but not shown yet, awaiting the rest of it.
  size_t pending_from_ = std::string::npos;

  // Where the cursor stands, counted from the row of the prompt. Column 81 means the last column
  // of the row is written and the next character goes to the start of the next row.
  int start_column_;
  int column_;
  int rows_down_ = 0;

  // Up and Down: which history line is shown (history size: the line being typed), and that
  // line, kept while older ones are looked at.
  size_t recalled_ = 0;
  std::string draft_;

  Escape escape_ = Escape::kNone;
  bool sequence_has_parameters_ = false;
};

}  // namespace marrowen
