#include "console/line_editor.h"

#include <algorithm>

#include "console/ansi_stream.h"
#include "console/line_source.h"

namespace marrowen {

namespace {

constexpr int kWidth = 80;
constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kEndOfText = 0x04;  // Ctrl-D

}  // namespace

LineEditor::LineEditor(size_t max_chars, int start_column)
    : max_chars_(max_chars),
      start_column_(std::clamp(start_column, 1, kWidth + 1)),
      column_(start_column_) {}

std::string LineEditor::take_echo() {
  std::string echo;
  echo.swap(echo_);
  return echo;
}

LineEditor::Step LineEditor::feed(unsigned char byte) {
  switch (escape_) {
    case Escape::kNone:
      break;
    case Escape::kStarted:
      if (byte == '[') {
        escape_ = Escape::kControlSequence;
        sequence_has_parameters_ = false;
      } else if (byte == 'O') {
        escape_ = Escape::kSingleShift;
      } else if (byte == kEscape) {
        delete_all();  // the first Escape stood alone; this one may start a sequence
      } else {
        escape_ = Escape::kNone;  // Alt and a key: ignored
      }
      return Step::kReading;
    case Escape::kSingleShift:
      escape_ = Escape::kNone;
      if (byte == 'D') delete_last();
      return Step::kReading;
    case Escape::kControlSequence:
      if (byte >= 0x40 && byte <= 0x7e) {
        escape_ = Escape::kNone;
        // Only the plain Left arrow deletes; with parameters (Ctrl-Left and the like) it is
        // another key.
        if (byte == 'D' && !sequence_has_parameters_) delete_last();
        return Step::kReading;
      }
      if (byte >= 0x20 && byte <= 0x3f) {
        sequence_has_parameters_ = true;
        return Step::kReading;
      }
      // Anything else cannot be part of a sequence: the sequence was cut short, and the byte is
      // a key of its own.
      escape_ = Escape::kNone;
      break;
  }
  return feed_key(byte);
}

LineEditor::Step LineEditor::feed_key(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return Step::kLineEnded;
    case 0x7f:
    case 0x08:
      delete_last();
      return Step::kReading;
    case kEscape:
      escape_ = Escape::kStarted;
      return Step::kReading;
    case kEndOfText:
      return line_.empty() ? Step::kInputEnded : Step::kReading;
    default:
      add(byte);
      return Step::kReading;
  }
}

void LineEditor::time_out() {
  if (escape_ == Escape::kStarted) delete_all();
  escape_ = Escape::kNone;
}

void LineEditor::redraw() {
  column_ = start_column_;
  rows_down_ = 0;
  for (const char byte : line_) show(static_cast<unsigned char>(byte));
}

void LineEditor::add(unsigned char byte) {
  const size_t before = line_.size();
  keep_typed_byte(line_, chars_, max_chars_, dropping_char_, byte);
  if (line_.size() != before) show(byte);
}

void LineEditor::show(unsigned char byte) {
  const bool starts_char = (byte & 0xC0) != 0x80;
  if (starts_char) {
    if (column_ > kWidth) {
      echo_ += "\r\n";
      ++rows_down_;
      column_ = 1;
    }
    ++column_;
  }
  echo_ += static_cast<char>(byte);
}

void LineEditor::delete_last() {
  if (chars_ == 0) return;
  size_t end = line_.size();
  while (end > 0 && (static_cast<unsigned char>(line_[end - 1]) & 0xC0) == 0x80) --end;
  line_.resize(end > 0 ? end - 1 : 0);
  --chars_;
  dropping_char_ = false;

  // The character stands just left of the cursor, on the cursor's row: the cursor never rests
  // in column 1 below the prompt's row (see below).
  --column_;
  echo_ += cursor_column(column_);
  echo_ += kAnsiEraseRow;
  if (column_ == 1 && rows_down_ > 0) {
    // Back to the end of the row above, as if its last column had just been written, so that
    // the next character and the line end both go on to this row again.
    echo_ += kAnsiCursorUp;
    echo_ += cursor_column(kWidth);
    --rows_down_;
    column_ = kWidth + 1;
  }
}

void LineEditor::delete_all() {
  while (chars_ > 0) delete_last();
}

}  // namespace marrowen
