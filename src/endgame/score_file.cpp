#include "endgame/score_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "console/numbers.h"

namespace marrowen {

namespace {

constexpr size_t kLinesPerEntry = 3;
constexpr size_t kScoreFileLines = kHighScoreEntries * kLinesPerEntry;

std::string reason(const std::string& what, int error) {
  return what + ": " + std::error_code(error, std::generic_category()).message();
}

// The lines of the file, at most 60 of them and each cut at kMaxScoreLineBytes; the lines the
// file does not have stay empty. Returns the reason when the file exists but cannot be read.
std::optional<std::string> read_lines(const std::string& path,
                                      std::array<std::string, kScoreFileLines>& lines) {
  // Not blocking on open: a FIFO of that name must not hang the end of the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;  // no file yet: every line is empty
    return reason(path + " cannot be read", errno);
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    if (S_ISDIR(status.st_mode)) return reason(path + " cannot be read", EISDIR);
    return path + " cannot be read: it is not a regular file";
  }
  std::optional<std::string> failure;
  size_t line = 0;
  size_t total = 0;
  bool cut = false;  // the current line has reached its limit; the rest of it is skipped
  char buffer[65536];
  while (line < kScoreFileLines && total < kMaxScoreFileBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = reason(path + " cannot be read", errno);
      break;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
    for (ssize_t i = 0; i < n && line < kScoreFileLines; ++i) {
      const char c = buffer[i];
      std::string& text = lines[line];
      if (c == '\n') {
        if (!cut && !text.empty() && text.back() == '\r') text.pop_back();
        ++line;
        cut = false;
      } else if (text.size() < kMaxScoreLineBytes) {
        text += c;
      } else {
        cut = true;
      }
    }
  }
  ::close(fd);
  if (failure) lines = {};  // a file that cannot be read counts as no file
  return failure;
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

std::string temporary_name(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(attempt);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes the rename itself durable. A file system that cannot sync a directory has still done
// the rename, so a failure here is not a failure to save.
void sync_directory_of(const std::string& path) {
  std::string directory = std::filesystem::path(path).parent_path().string();
  if (directory.empty()) directory = ".";
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ScoreFileContents read_score_file(const std::string& path) {
  ScoreFileContents contents;
  std::array<std::string, kScoreFileLines> lines;
  contents.read_failure = read_lines(path, lines);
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

std::optional<std::string> write_score_file(const std::string& path, const HighScoreTable& table) {
  const std::string text = score_file_text(table);
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = temporary_name(path, attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return reason("cannot create " + temporary, errno);

  auto give_up = [&](const std::string& what) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return reason(what, error);
  };
  if (!write_all(fd, text)) return give_up("cannot write " + temporary);
  if (::fsync(fd) != 0) return give_up("cannot write " + temporary);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return give_up("cannot write " + temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return give_up("cannot replace " + path);
  sync_directory_of(path);
  return std::nullopt;
}

ScoreFileLock::ScoreFileLock(const std::string& score_path) {
  const std::string path = score_path + ".lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    failure_ = reason("cannot create " + path, errno);
    return;
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    failure_ = reason("cannot lock " + path, errno);
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

ScoreFileLock::~ScoreFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace marrowen
