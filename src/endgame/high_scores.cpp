#include "endgame/high_scores.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "console/text_width.h"
#include "endgame/press_return.h"

namespace marrowen {

namespace {

constexpr int kShownNameLength = 40;

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when there is none
// there. C1 control characters (U+0080 to U+009F) count as not well-formed: some terminals obey
// them like escape sequences.
size_t character_length(std::string_view text) {
  const size_t length = well_formed_utf8_length(text);
  const bool c1_control =
      length == 2 && text[0] == '\xC2' && static_cast<unsigned char>(text[1]) < 0xA0;
  return c1_control ? 0 : length;
}

// The embeddings, overrides and isolates of bidirectional text (U+202A to U+202E, U+2066 to
// U+2069): shown as they are, they would reorder the rest of the row a name stands on.
bool is_direction_control(std::string_view character) {
  if (character.size() != 3 || character[0] != '\xE2') return false;
  const unsigned char last = static_cast<unsigned char>(character[2]);
  if (character[1] == '\x80') return last >= 0xAA && last <= 0xAE;
  if (character[1] == '\x81') return last >= 0xA6 && last <= 0xA9;
  return false;
}

void fill_default_names(HighScoreTable& table) {
  for (size_t i = 1; i <= kHighScoreEntries; ++i) {
    if (table[i].name.empty()) table[i].name = kDefaultEntryName;
  }
}

// The start of `text` that fits in `columns` display columns; a wide character that would
// cross the edge is left out whole.
std::string_view cut_to_columns(std::string_view text, int columns) {
  size_t end = 0;
  int used = 0;
  while (end < text.size()) {
    size_t next = end;
    int width = 1;
    if (static_cast<unsigned char>(text[end]) < 0x80) {
      ++next;  // a byte of ASCII is a character one column wide, taken without decoding
    } else {
      width = char_columns(next_utf8_char(text, next));
    }
    if (used + width > columns) break;
    used += width;
    end = next;
  }
  return text.substr(0, end);
}

// The table at `target`, read by a game that holds its lock when `held`. A table kept in place
// first has what a killed game left finished; when that fails, the table is shown as it reads but
// never replaced.
ScoreFileContents read_locked(ScoreFileSystem& files, const std::string& target, bool held) {
  std::optional<std::string> unfinished;
  if (held && files.keeps_in_place()) unfinished = finish_left_journal(files, target);
  ScoreFileContents contents = read_score_file(files, target);
  if (unfinished && !contents.read_failure) contents.read_failure = std::move(unfinished);
  return contents;
}

}  // namespace

std::string printable_name(std::string_view name) {
  // Most names are printable ASCII, which stays as it is.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c < 127; })) {
    return std::string(name);
  }
  std::string shown;
  while (!name.empty()) {
    const unsigned char c = static_cast<unsigned char>(name.front());
    const size_t length = character_length(name);
    if (length == 0 || c < 32 || c == 127) {
      shown += '?';
      name.remove_prefix(1);
    } else if (is_direction_control(name.substr(0, length))) {
      shown += '?';
      name.remove_prefix(length);
    } else {
      shown += name.substr(0, length);
      name.remove_prefix(length);
    }
  }
  return shown;
}

void insert_result(HighScoreTable& table, const HighScoreEntry& result) {
  HighScoreEntry carried = result;
  for (size_t i = 1; i <= kHighScoreEntries; ++i) {
    if (table[i].points < carried.points) std::swap(table[i], carried);
  }
}

HighScoreUpdate update_high_scores(const GameState& state, const std::string& entry_name,
                                   const HighScoreFile& file,
                                   const std::function<void()>& say_waiting) {
  HighScoreUpdate update;
  ScoreFileSystem* const files = file.files;
  ScoreFileContents contents;  // a front end without files plays as if there were none yet
  std::string target;
  // The lock is held from the read to the replacement: another game ending now waits, then
  // reads the table with this result in it.
  std::optional<ScoreFileLock> lock;
  if (files != nullptr) {
    // A link stays a link: the file it points to is locked, read and replaced.
    target = files->resolve_link(file.path);
    lock.emplace(*files, target, say_waiting);
    contents = read_locked(*files, target, lock->held());
  }
  update.table = std::move(contents.table);
  fill_default_names(update.table);
  const HighScoreEntry result{entry_name, state.points, state.level};
  if (update.table[kHighScoreEntries].points > result.points) return update;

  insert_result(update.table, result);
  if (contents.read_failure) {
    // The file is there but could not be read: replacing it would lose every result in it.
    update.save_failure = contents.read_failure;
  } else if (files == nullptr) {
    update.save_failure = "this program keeps no high-score file";
  } else if (!lock->held()) {
    update.save_failure = lock->failure();
  } else if (files->keeps_in_place() && contents.found) {
    update.save_failure = rewrite_score_file(*files, target, update.table);
    update.written = !update.save_failure;
  } else {
    update.save_failure = write_score_file(*files, target, update.table);
    update.written = !update.save_failure;
  }
  return update;
}

HighScoreTable read_high_scores(ScoreFileSystem& files, const std::string& path,
                                std::optional<std::string>& failure) {
  const std::string target = files.resolve_link(path);
  ScoreFileContents contents;
  if (files.keeps_in_place()) {
    // A table kept in place is only whole under its lock, with what a killed game left finished.
    const ScoreFileLock lock(files, target);
    contents = read_locked(files, target, lock.held());
    if (!lock.held() && !contents.read_failure) contents.read_failure = lock.failure();
  } else {
    contents = read_score_file(files, target);
  }
  failure = contents.read_failure;
  fill_default_names(contents.table);
  return std::move(contents.table);
}

void print_high_score_table(const HighScoreTable& table, Console& console) {
  console.set_colour(13);
  console.print_text("Name                                        Level      Points");
  console.end_line();
  for (int i = 1; i <= kHighScoreEntries; ++i) {
    const HighScoreEntry& entry = table[static_cast<size_t>(i)];
    console.set_colour(14);
    console.locate(i + 1, 1);
    console.print_number(i);
    console.print_text(". ");
    console.set_colour(7);
    // Cut by display columns, so that wide characters keep the level and points columns in place.
    console.print_text(cut_to_columns(printable_name(entry.name), kShownNameLength));
    console.end_line();
    console.locate(i + 1, 46);
    console.print_number(entry.level);
    console.end_line();
    console.locate(i + 1, 55);
    console.print_number(entry.points);
    console.end_line();
  }
}

void show_high_scores(const HighScoreUpdate& update, Console& console) {
  console.clear_screen();
  print_high_score_table(update.table, console);
  console.end_line();
  if (update.save_failure) {
    console.set_colour(12);
    // Two pieces, so that a long reason starts on a row of its own rather than breaking mid-word.
    console.print_text("The high scores could not be saved: ");
    console.print_text(printable_name(*update.save_failure));
    console.end_line();
    console.set_colour(7);
  }
  wait_for_return(console, "Press RETURN");
}

}  // namespace marrowen
