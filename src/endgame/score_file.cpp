#include "endgame/score_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "console/numbers.h"

namespace marrowen {

namespace {

constexpr size_t kLinesPerEntry = 3;
constexpr size_t kScoreFileLines = kHighScoreEntries * kLinesPerEntry;

// Splits the bytes of a file into its first 60 lines, each cut at kMaxScoreLineBytes. CR LF,
// LF and CR alone each end a line, since editors write all three.
class LineSplitter {
 public:
  explicit LineSplitter(std::array<std::string, kScoreFileLines>& lines) : lines_(lines) {}

  // Takes the next piece of the file; false once the lines are complete or the file is too long
  // to be a table.
  bool take(std::string_view piece) {
    for (const char c : piece) {
      if (line_ == kScoreFileLines) return false;
      if (after_cr_ && c == '\n') {
        after_cr_ = false;  // the second half of CR LF
        continue;
      }
      after_cr_ = c == '\r';
      if (c == '\r' || c == '\n') {
        ++line_;
      } else if (lines_[line_].size() < kMaxScoreLineBytes) {
        lines_[line_] += c;
      }
    }
    bytes_ += piece.size();
    too_long_ = line_ < kScoreFileLines && bytes_ >= kMaxScoreFileBytes;
    return line_ < kScoreFileLines && !too_long_;
  }

  bool too_long() const { return too_long_; }

 private:
  std::array<std::string, kScoreFileLines>& lines_;
  size_t line_ = 0;
  size_t bytes_ = 0;
  bool after_cr_ = false;
  bool too_long_ = false;
};

// The lines of the file, at most 60 of them and each cut at kMaxScoreLineBytes; the lines the
// file does not have stay empty. Returns the reason when the file exists but cannot be read.
std::optional<std::string> read_lines(ScoreFileSystem& files, const std::string& path,
                                      std::array<std::string, kScoreFileLines>& lines,
                                      bool* found) {
  LineSplitter splitter(lines);
  const ScoreFileSystem::ReadResult file =
      files.read_file(path, [&splitter](std::string_view piece) { return splitter.take(piece); });
  *found = file.status != ScoreFileSystem::ReadStatus::kMissing;
  if (file.failure) return path + " cannot be read: " + *file.failure;
  switch (file.status) {
    case ScoreFileSystem::ReadStatus::kFile:
      break;
    case ScoreFileSystem::ReadStatus::kMissing:
      return std::nullopt;  // no file yet: every line is empty
    case ScoreFileSystem::ReadStatus::kNotRegularFile:
      return path + " cannot be read: it is not a regular file";
  }
  if (splitter.too_long()) return path + " cannot be read: it is too long to be a score table";
  return std::nullopt;
}

// A number line: blanks skipped, then a decimal number with an optional sign, fraction and
// exponent; anything else (an empty line, "NAN", junk) reads as 0. Values beyond the range of a
// single-precision number are held at its largest value, so that nothing read becomes infinite.
float read_number(std::string_view line) {
  size_t i = 0;
  auto is_digit = [&line](size_t at) {
    return at < line.size() && line[at] >= '0' && line[at] <= '9';
  };
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const size_t start = i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  size_t digits = 0;
  for (; is_digit(i); ++i) ++digits;
  if (i < line.size() && line[i] == '.') {
    ++i;
    for (; is_digit(i); ++i) ++digits;
  }
  if (digits == 0) return 0;
  if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
    size_t at = i + 1;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) ++at;
    if (is_digit(at)) {
      for (i = at; is_digit(i);) ++i;
    }
  }
  const std::string text(line.substr(start, i - start));
  double value = std::strtod(text.c_str(), nullptr);
  if (!(std::fabs(value) <= FLT_MAX)) value = std::copysign(static_cast<double>(FLT_MAX), value);
  return static_cast<float>(value);
}

constexpr std::string_view kJournalMark = "MARROWEN JOURNAL ";

// FNV-1a, 64 bits: enough to tell a journal torn by a crash from a whole one.
uint64_t digest(std::string_view bytes) {
  uint64_t hash = 14695981039346656037u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string journal_record(std::string_view table_text) {
  std::string record(kJournalMark);
  record += std::to_string(table_text.size()) + " " + hex(digest(table_text)) + "\n";
  record += table_text;
  return record;
}

std::optional<std::string> journal_table(std::string_view record) {
  if (!record.starts_with(kJournalMark)) return std::nullopt;
  const size_t end = record.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string header(record.substr(kJournalMark.size(), end - kJournalMark.size()));
  unsigned long long length = 0;
  char mark[17] = {};
  int used = 0;
  if (std::sscanf(header.c_str(), "%llu %16[0-9a-f]%n", &length, mark, &used) != 2 ||
      static_cast<size_t>(used) != header.size()) {
    return std::nullopt;
  }
  const std::string_view table = record.substr(end + 1);
  if (table.size() != length || hex(digest(table)) != mark) return std::nullopt;
  return std::string(table);
}

std::optional<std::string> finish_left_journal(ScoreFileSystem& files, const std::string& path) {
  const ScoreFileSystem::Journal journal =
      files.read_journal(path, kMaxScoreFileBytes + kJournalMark.size() + 64);
  if (journal.failure) return "the journal of " + path + " cannot be read: " + *journal.failure;
  if (journal.status == ScoreFileSystem::JournalStatus::kNone) return std::nullopt;
  // Complete: the game that wrote it may have been killed while copying it in, so it is copied
  // in again. Incomplete: that game was killed before the table was touched.
  if (const std::optional<std::string> table = journal_table(journal.bytes)) {
    const bool table_there = files.read_file(path, [](std::string_view) { return false; }).status !=
                             ScoreFileSystem::ReadStatus::kMissing;
    Failure failure;
    if (table_there) {
      failure = files.rewrite(path, *table);
    } else {
      // The table itself is gone: it is made anew, whole, from the journal.
      std::string temporary;
      failure = files.write_temporary(path, *table, &temporary);
      if (!failure) failure = files.replace(temporary, path);
      if (failure && !temporary.empty()) files.remove(temporary);
    }
    if (failure) return "cannot finish the update of " + path + ": " + *failure;
  }
  if (const Failure failure = files.remove_journal(path)) {
    return "cannot remove the journal of " + path + ": " + *failure;
  }
  return std::nullopt;
}

std::optional<std::string> rewrite_score_file(ScoreFileSystem& files, const std::string& path,
                                              const HighScoreTable& table) {
  const std::string text = score_file_text(table);
  if (const Failure failure = files.write_journal(path, journal_record(text))) {
    return "cannot write " + path + ": " + *failure;
  }
  // From here on the journal is whole: should the copy fail half-way, the next game finishes it.
  if (const Failure failure = files.rewrite(path, text)) {
    return "cannot write " + path + ": " + *failure;
  }
  // The table is whole and new; a journal that stays is the same table, applied again harmlessly.
  files.remove_journal(path);
  return std::nullopt;
}

std::string temporary_stem(std::string_view file_name, size_t name_max) {
  // Room for ".tmp", a process number and two more numbers after "-".
  constexpr size_t kRoom = 4 + 10 + 1 + 10 + 1 + 3;
  if (file_name.size() + kRoom <= name_max) return std::string(file_name);
  // FNV-1a of the whole name, so that two long names cut to the same start keep apart.
  uint32_t hash = 2166136261u;
  for (const char c : file_name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char mark[16];
  std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
  size_t keep = name_max > kRoom + 9 ? name_max - kRoom - 9 : 0;
  keep = std::min(keep, file_name.size());
  // Cut before a whole character, so that the name stays readable.
  while (keep > 0 && (static_cast<unsigned char>(file_name[keep]) & 0xC0) == 0x80) --keep;
  return std::string(file_name.substr(0, keep)) + mark;
}

bool is_temporary_of(std::string_view name, std::string_view stem, int64_t* process) {
  if (!name.starts_with(stem)) return false;
  name.remove_prefix(stem.size());
  if (!name.starts_with(".tmp")) return false;
  name.remove_prefix(4);
  // Three numbers, "-" between them.
  int64_t first = 0;
  for (int number = 0; number < 3; ++number) {
    if (number > 0) {
      if (!name.starts_with('-')) return false;
      name.remove_prefix(1);
    }
    size_t digits = 0;
    int64_t value = 0;
    while (digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9') {
      value = value * 10 + (name[digits] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    if (number == 0) first = value;
    name.remove_prefix(digits);
  }
  if (!name.empty()) return false;
  *process = first;
  return true;
}

std::string temporary_file_name(std::string_view stem, int64_t process, unsigned counter,
                                unsigned attempt) {
  return std::string(stem) + ".tmp" + std::to_string(process) + "-" + std::to_string(counter) +
         "-" + std::to_string(attempt);
}

ScoreFileContents read_score_file(ScoreFileSystem& files, const std::string& path) {
  ScoreFileContents contents;
  std::array<std::string, kScoreFileLines> lines;
  contents.read_failure = read_lines(files, path, lines, &contents.found);
  for (size_t i = 1; i <= kHighScoreEntries; ++i) {
    const size_t first = (i - 1) * kLinesPerEntry;
    std::string_view name = lines[first];
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    contents.table[i].name = std::string(name);
    contents.table[i].points = read_number(lines[first + 1]);
    contents.table[i].level = read_number(lines[first + 2]);
  }
  return contents;
}

std::string score_file_text(const HighScoreTable& table) {
  std::string text;
  for (size_t i = 1; i <= kHighScoreEntries; ++i) {
    text += table[i].name + "\r\n";
    text += number_text(table[i].points) + " \r\n";
    text += number_text(table[i].level) + " \r\n";
  }
  return text;
}

std::optional<std::string> write_score_file(ScoreFileSystem& files, const std::string& path,
                                            const HighScoreTable& table) {
  const std::string target = files.resolve_link(path);
  std::string temporary;
  Failure failure = files.write_temporary(target, score_file_text(table), &temporary);
  if (failure) {
    failure = "cannot write " + target + ": " + *failure;
  } else if ((failure = files.replace(temporary, target))) {
    failure = "cannot replace " + target + ": " + *failure;
  } else {
    return std::nullopt;
  }
  if (!temporary.empty()) files.remove(temporary);
  return failure;
}

#ifndef MARROWEN_LOCK_WAIT_SECONDS
#define MARROWEN_LOCK_WAIT_SECONDS 30
#endif
const double kLockWaitSeconds = MARROWEN_LOCK_WAIT_SECONDS;

ScoreFileLock::ScoreFileLock(ScoreFileSystem& files, const std::string& target,
                             const std::function<void()>& say_waiting)
    : files_(files) {
  using Status = ScoreFileSystem::LockStatus;
  // Another game may replace the file between our opening it and the lock being granted: the
  // lock is then on a file nobody reads any more, so it is taken again on the file now there.
  // Every round waits for a game that has finished, so this ends; the bound is against a path
  // that some other program keeps changing.
  constexpr int kRounds = 1000;
  bool said = false;
  for (int round = 0; round < kRounds; ++round) {
    ScoreFileSystem::LockResult lock = files_.lock(target, kQuietLockWaitSeconds);
    if (lock.status == Status::kBusy && !lock.failure) {
      if (!said && say_waiting) say_waiting();
      said = true;
      lock = files_.lock(target, kLockWaitSeconds - kQuietLockWaitSeconds);
    }
    if (lock.failure) {
      failure_ = "cannot lock " + target + ": " + *lock.failure;
      return;
    }
    switch (lock.status) {
      case Status::kHeld:
        break;
      case Status::kBusy:
        failure_ = "cannot lock " + target + ": another program has held it for " +
                   std::to_string(static_cast<int>(kLockWaitSeconds)) + " seconds";
        return;
      case Status::kStopped:
        failure_ = "cannot lock " + target + ": the game was ended while another program held it";
        return;
    }
    if (files_.still_names(*lock.lock, target)) {
      lock_ = std::move(lock.lock);
      return;
    }
    files_.unlock(std::move(lock.lock));
  }
  failure_ = "cannot lock " + target + ": it keeps being replaced";
}

ScoreFileLock::~ScoreFileLock() {
  if (lock_ != nullptr) files_.unlock(std::move(lock_));
}

}  // namespace marrowen
