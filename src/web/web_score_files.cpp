/*
 * Keeps the high scores as ordinary files in the page's folder; once that is open, lock loads it
 * again from the browser's storage and replace stores it back. A save goes through lock,
 * write_temporary, replace and unlock in that order. When the storage could not be opened, reading
 * still works on the folder, but write_temporary refuses, so the save stops before the old file is
 * replaced.
 */
#include "web/web_score_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "web/web_calls.h"

namespace marrowen {

namespace {

std::string take_problem() {
  char text[512];
  marrowen_take_problem(text, sizeof text);
  return text;
}

std::string reason(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

std::optional<std::string> open_score_storage(const std::string& folder) {
  if (marrowen_open_storage(folder.c_str())) return std::nullopt;
  return take_problem();
}

// A missing file gives a default ReadResult, other failures a status of their own. `take` gets
// pieces of at most 65536 bytes: a file of 100000 arrives as 65536 and 34464, then an empty read
// ends the loop. When `take` returns false the reading stops early, which is no failure.
ScoreFileSystem::ReadResult WebScoreFiles::read_file(const std::string& path,
                                                     const ByteTaker& take) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return {};
    return {ReadStatus::kFile, reason(errno)};
  }
  if (S_ISDIR(status.st_mode)) return {ReadStatus::kNotRegularFile, reason(EISDIR)};
  if (!S_ISREG(status.st_mode)) return {ReadStatus::kNotRegularFile, {}};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {ReadStatus::kFile, reason(errno)};
  std::string piece(size_t{64} * 1024, '\0');
  bool failed = false;
  for (;;) {
    const size_t read = std::fread(piece.data(), 1, piece.size(), file);
    failed = std::ferror(file) != 0;
    if (failed || read == 0 || !take(std::string_view(piece.data(), read))) break;
  }
  std::fclose(file);
  if (failed) return {ReadStatus::kFile, reason(EIO)};
  return {ReadStatus::kFile, {}};
}

ScoreFileSystem::LockResult WebScoreFiles::lock(const std::string&, double) {
  if (!marrowen_lock_scores(storage_problem_ ? 0 : 1)) {
    return {LockStatus::kBusy, nullptr, take_problem()};
  }
  // The page holds the one lock of its storage: there is nothing to keep here.
  return {LockStatus::kHeld, std::make_unique<Lock>(), {}};
}

bool WebScoreFiles::still_names(const Lock&, const std::string&) { return true; }

void WebScoreFiles::unlock(std::unique_ptr<Lock>) { marrowen_unlock_scores(); }

Failure WebScoreFiles::write_temporary(const std::string& path, std::string_view bytes,
                                       std::string* temporary) {
  if (storage_problem_) return "the browser's storage is not available: " + *storage_problem_;
  const std::string name = path + ".new";
  std::FILE* file = std::fopen(name.c_str(), "wb");
  // `temporary` is set once the file exists, before any byte is written, so that a caller can
  // remove a half-written one.
  if (file == nullptr) return reason(errno);
  *temporary = name;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose may change errno, so the write's error is saved first; the file is closed even when the
  // write failed.
  const int error = errno;
  if (std::fclose(file) != 0 || !written) return reason(written ? errno : error);
  return std::nullopt;
}

Failure WebScoreFiles::replace(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return reason(errno);
  // The rename has already happened if storing fails: this tab's folder then has the new file, and
  // `temporary` is gone.
  if (!marrowen_store_scores()) return "the browser's storage refused it: " + take_problem();
  return std::nullopt;
}

void WebScoreFiles::remove(const std::string& temporary) { std::remove(temporary.c_str()); }

}  // namespace marrowen
