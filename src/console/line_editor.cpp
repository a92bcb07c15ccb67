#include "console/line_editor.h"

#include <algorithm>
#include <string_view>

#include "console/ansi_stream.h"
#include "console/line_source.h"
#include "console/text_width.h"

namespace marrowen {

namespace {

constexpr int kWidth = kScreenWidth;
constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kEndOfText = 0x04;  // Ctrl-D
constexpr unsigned char kCtrlZ = 0x1a;
constexpr std::string_view kCtrlZShown = "^Z";
constexpr std::string_view kCtrlZTakenBack = "\b\b  \b\b";

// Bytes of the UTF-8 character that `lead` starts (1 for a byte that starts none).
size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 1;
}

}  // namespace

void LineHistory::add(const std::string& line) {
  if (line.empty() || (!lines_.empty() && lines_.back() == line)) return;
  lines_.push_back(line);
  if (lines_.size() > kMaxLines) lines_.pop_front();
}

LineEditor::LineEditor(size_t max_chars, int start_column, Setup setup)
    : max_chars_(max_chars),
      history_(setup.history),
      echo_style_(setup.echo),
      ctrl_z_ends_input_(setup.ctrl_z_ends_input),
      start_column_(std::clamp(start_column, 1, kWidth + 1)),
      column_(start_column_),
      recalled_(history_ != nullptr ? history_->size() : 0) {}

std::string LineEditor::take_echo() {
  std::string echo;
  echo.swap(echo_);
  return echo;
}

LineEditor::Step LineEditor::feed(unsigned char byte) {
  if (take_back_ctrl_z() && (byte == '\r' || byte == '\n')) return Step::kInputEnded;
  switch (escape_) {
    case Escape::kNone:
      break;
    case Escape::kStarted:
      if (byte == '[') {
        escape_ = Escape::kControlSequence;
        sequence_has_parameters_ = false;
        return Step::kReading;
      }
      if (byte == 'O') {
        escape_ = Escape::kSingleShift;
        sequence_has_parameters_ = false;
        return Step::kReading;
      }
      // The Escape stood alone, and this byte is a key of its own (another Escape may start a
      // sequence).
      escape_ = Escape::kNone;
      delete_all();
      break;
    case Escape::kSingleShift:
    case Escape::kControlSequence:
      if (byte >= 0x40 && byte <= 0x7e) {
        escape_ = Escape::kNone;
        key_in_sequence(byte);
        return Step::kReading;
      }
      if (byte >= 0x20 && byte <= 0x3f && escape_ == Escape::kControlSequence) {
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

void LineEditor::key_in_sequence(unsigned char final_byte) {
  // Only the plain keys; with parameters (Ctrl-Left and the like) it is another key.
  if (sequence_has_parameters_) return;
  switch (final_byte) {
    case 'D':  // Left
      delete_last();
      break;
    case 'A':  // Up
      recall(-1);
      break;
    case 'B':  // Down
      recall(1);
      break;
    default:
      break;
  }
}

LineEditor::Step LineEditor::feed_key(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      show_pending();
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
    case kCtrlZ:
      if (ctrl_z_ends_input_ && line_.empty()) {
        ctrl_z_ = true;
        // Where the row has room for it; a stream always has.
        ctrl_z_shown_ = echo_style_ == Echo::kStream || column_ + 1 <= kWidth;
        if (ctrl_z_shown_) echo_ += kCtrlZShown;
      }
      return Step::kReading;
    default:
      add(byte);
      return Step::kReading;
  }
}

bool LineEditor::take_back_ctrl_z() {
  if (!ctrl_z_) return false;
  if (ctrl_z_shown_) echo_ += kCtrlZTakenBack;
  ctrl_z_ = false;
  ctrl_z_shown_ = false;
  return true;
}

void LineEditor::time_out() {
  if (escape_ != Escape::kStarted) return;  // a sequence goes on to its final byte
  escape_ = Escape::kNone;
  delete_all();
}

void LineEditor::redraw() {
  column_ = start_column_;
  rows_down_ = 0;
  places_.clear();
  const size_t end = pending_from_ != std::string::npos ? pending_from_ : line_.size();
  size_t from = 0;
  while (from < end) {
    size_t to = from + 1;
    while (to < end && is_utf8_continuation(static_cast<unsigned char>(line_[to]))) ++to;
    show(from, to);
    from = to;
  }
}

void LineEditor::add(unsigned char byte) {
  // A byte that continues no character is dropped: a terminal would not join it to the one it
  // has shown, and could show it only as a mark of its own.
  if (is_utf8_continuation(byte) && pending_from_ == std::string::npos) return;
  const size_t before = line_.size();
  keep_typed_byte(line_, chars_, max_chars_, dropping_char_, byte);
  if (line_.size() < before) {  // it made the character awaiting it a control: both are gone
    pending_from_ = std::string::npos;
    return;
  }
  if (line_.size() == before) return;
  if (is_utf8_continuation(byte)) {
    if (line_.size() - pending_from_ ==
        utf8_length(static_cast<unsigned char>(line_[pending_from_]))) {
      show_pending();
    }
    return;
  }
  if (pending_from_ != std::string::npos) {  // one cut short by this byte
    show(pending_from_, before);
  }
  pending_from_ = before;
  if (utf8_length(byte) == 1) show_pending();
}

void LineEditor::show_pending() {
  if (pending_from_ == std::string::npos) return;
  show(pending_from_, line_.size());
  pending_from_ = std::string::npos;
}

void LineEditor::show(size_t from, size_t to) {
  const int width = text_columns(std::string_view(line_).substr(from, to - from));
  if (echo_style_ == Echo::kCursorControl && width > 0 && column_ + width - 1 > kWidth) {
    echo_ += kAnsiLineEnd;
    ++rows_down_;
    column_ = 1;
  }
  places_.push_back({to - from, rows_down_, column_, width});
  echo_.append(line_, from, to - from);
  column_ += width;
}

LineEditor::Place LineEditor::unshow_last() {
  const Place gone = places_.back();
  places_.pop_back();
  rows_down_ = gone.row;
  column_ = gone.column;
  // A mark takes no column of its own: it goes from the screen with the character it is on.
  if (gone.width == 0) return gone;
  if (echo_style_ == Echo::kStream) {
    const auto n = static_cast<size_t>(gone.width);
    echo_ += std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b');
    return gone;
  }
  echo_ += cursor_column(gone.column);
  echo_ += kAnsiEraseRow;
  if (column_ == 1 && rows_down_ > 0) {
    // Back to the end of the row above, as if its last character had just been written, so that
    // the next character and the line end both go on to this row again. The cursor never rests
    // in column 1 below the prompt's row.
    --rows_down_;
    column_ = places_.empty() ? start_column_ : places_.back().column + places_.back().width;
    echo_ += kAnsiCursorUp;
    echo_ += cursor_column(std::min(column_, kWidth));
  }
  return gone;
}

void LineEditor::delete_last() {
  show_pending();
  // A character goes together with the marks combined with it.
  while (!places_.empty()) {
    const Place gone = unshow_last();
    line_.resize(line_.size() - gone.bytes);
    --chars_;
    if (gone.width > 0) break;
  }
  dropping_char_ = false;
}

void LineEditor::delete_all() {
  while (!line_.empty()) delete_last();
}

void LineEditor::recall(int step) {
  if (history_ == nullptr) return;
  const size_t newest = history_->size();
  if (step < 0) {
    if (recalled_ == 0) return;
    if (recalled_ >= newest) draft_ = line_;
    --recalled_;
    replace_line(history_->at(recalled_));
  } else {
    if (recalled_ >= newest) return;
    ++recalled_;
    replace_line(recalled_ == newest ? draft_ : history_->at(recalled_));
  }
}

void LineEditor::replace_line(const std::string& text) {
  delete_all();
  for (const char byte : text) add(static_cast<unsigned char>(byte));
}

}  // namespace marrowen
