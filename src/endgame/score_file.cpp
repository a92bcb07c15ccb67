#include "endgame/score_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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
                                      std::array<std::string, kScoreFileLines>& lines) {
  LineSplitter splitter(lines);
  const ScoreFileSystem::ReadResult file =
      files.read_file(path, [&splitter](std::string_view piece) { return splitter.take(piece); });
  switch (file.status) {
    case ScoreFileSystem::ReadStatus::kRead:
      break;
    case ScoreFileSystem::ReadStatus::kMissing:
      return std::nullopt;  // no file yet: every line is empty
    case ScoreFileSystem::ReadStatus::kNotRegularFile:
      return path + " cannot be read: it is not a regular file";
    case ScoreFileSystem::ReadStatus::kFailed:
      return path + " cannot be read: " + file.reason;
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

}  // namespace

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
  contents.read_failure = read_lines(files, path, lines);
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
  ScoreFileSystem::Failure failure =
      files.write_temporary(target, score_file_text(table), &temporary);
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
    if (lock.status == Status::kBusy) {
      if (!said && say_waiting) say_waiting();
      said = true;
      lock = files_.lock(target, kLockWaitSeconds - kQuietLockWaitSeconds);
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
      case Status::kFailed:
        failure_ = "cannot lock " + target + ": " + lock.reason;
        return;
    }
    lock_ = lock.lock;
    if (files_.still_names(lock_, target)) {
      held_ = true;
      return;
    }
    files_.unlock(lock_);
  }
  failure_ = "cannot lock " + target + ": it keeps being replaced";
}

ScoreFileLock::~ScoreFileLock() {
  if (held_) files_.unlock(lock_);
}

}  // namespace marrowen
