/*
 * Plays the game without a real screen and hands back what it drew as rows of text and colours.
 * Rows move from the current page to the transcript when the page is cleared, and reading them
 * joins the two in that order. A command run drops the rows left from before, puts the line in the
 * state, dispatches it and collects the new rows, so each result holds that command's output
 * alone.
 */
#include "support/test_game.h"

#include "commands/dispatch.h"
#include "console/line_source.h"
#include "game/startup.h"
#include "game/turn_loop.h"
#include "support/platform_score_files.h"

namespace marrowen::testing {

namespace {
ScreenRow to_screen_row(const PageBuffer::Row& row) {
  return ScreenRow{std::string(row.text), std::vector<int>(row.colours.begin(), row.colours.end())};
}
}  // namespace

// `find` gives a byte offset but colours are stored by column, so the width of the text before the
// piece is measured: after a two-byte "é", offset 2 becomes column 1.
int ScreenRow::colour_of(std::string_view piece) const {
  const size_t at = text.find(piece);
  if (at == std::string::npos) return -1;
  const size_t column = static_cast<size_t>(text_columns(std::string_view(text).substr(0, at)));
  return column < colours.size() ? colours[column] : -1;
}

void RecordingTerminal::clear() {
  // The rows must be copied before the page is cleared, or they would be lost to rows() and
  // lines().
  for (const ScreenRow& row : page_rows()) transcript_.push_back(row);
  page_.clear();
  ++clears_;
}

std::optional<std::string> RecordingTerminal::read_line(size_t max_chars, int, int) {
  ++reads_;
  // An exhausted script returns nullopt, unlike an empty scripted line, which returns an empty
  // string; both count as reads.
  if (input_.empty()) return std::nullopt;
  std::string typed = std::move(input_.front());
  input_.pop_front();
  std::string kept;
  size_t chars = 0;
  bool dropping = false;
  for (const char c : typed) {
    keep_typed_byte(kept, chars, max_chars, dropping, static_cast<unsigned char>(c));
  }
  return kept;
}

std::vector<ScreenRow> RecordingTerminal::page_rows() const {
  std::vector<ScreenRow> rows;
  for (int r = page_.first_row(); r <= page_.last_row(); ++r) {
    // Leaves out only an empty last row with the cursor on it; blank rows higher up are kept.
    if (r == page_.cursor_row() && page_.row(r).text.empty() && r == page_.last_row()) break;
    rows.push_back(to_screen_row(page_.row(r)));
  }
  return rows;
}

std::vector<ScreenRow> RecordingTerminal::rows() const {
  std::vector<ScreenRow> rows = transcript_;
  for (const ScreenRow& row : page_rows()) rows.push_back(row);
  return rows;
}

std::vector<std::string> RecordingTerminal::lines() const {
  std::vector<std::string> lines;
  for (const ScreenRow& row : rows()) lines.push_back(row.text);
  return lines;
}

void RecordingTerminal::forget() {
  transcript_.clear();
  page_.drop_rows_before(page_.cursor_row());
  // The cursor's row may hold an unfinished prompt; keep it out of what comes next.
  const int row = page_.cursor_row();
  // The column is saved before the clear and restored on row 1, so that later text starts where
  // the prompt left off.
  const int column = page_.cursor_column();
  page_.clear();
  page_.move_to(1, column);
  (void)row;
}

TestGame::TestGame(std::string_view name, std::string_view scroll_answer) {
  load_new_game(state, name, scroll_answer);
  // Static because the game keeps a pointer to it; all the test games share this one object.
  static PlatformScoreFiles score_files;
  high_scores.files = &score_files;
}

std::vector<std::string> TestGame::printed() {
  std::vector<std::string> lines = terminal.lines();
  terminal.forget();
  return lines;
}

std::vector<std::string> TestGame::obey(std::string_view line) {
  printed();
  state.command = std::string(line);
  dispatch_command(state, console);
  return printed();
}

std::vector<std::string> TestGame::dispatch(std::string_view line) {
  printed();
  state.command = std::string(line);
  dispatch_command(state, console);
  return printed();
}

}  // namespace marrowen::testing
