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

ScoreFileSystem::ReadResult WebScoreFiles::read_file(const std::string& path, size_t max_bytes) {
  ReadResult result;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return result;
    result.status = ReadStatus::kFailed;
    result.reason = reason(errno);
    return result;
  }
  if (S_ISDIR(status.st_mode)) {
    result.status = ReadStatus::kFailed;
    result.reason = reason(EISDIR);
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.status = ReadStatus::kNotRegularFile;
    return result;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    result.status = ReadStatus::kFailed;
    result.reason = reason(errno);
    return result;
  }
  result.bytes.resize(max_bytes);
  const size_t read = std::fread(result.bytes.data(), 1, max_bytes, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  result.bytes.resize(read);
  if (failed) {
    result.status = ReadStatus::kFailed;
    result.reason = reason(EIO);
    result.bytes.clear();
    return result;
  }
  result.status = ReadStatus::kRead;
  return result;
}

ScoreFileSystem::Failure WebScoreFiles::lock(const std::string&, LockId* lock) {
  *lock = 1;
  if (!marrowen_lock_scores(storage_problem_ ? 0 : 1)) return take_problem();
  return std::nullopt;
}

bool WebScoreFiles::still_names(LockId, const std::string&) { return true; }

void WebScoreFiles::unlock(LockId) { marrowen_unlock_scores(); }

ScoreFileSystem::Failure WebScoreFiles::write_temporary(const std::string& path,
                                                        std::string_view bytes,
                                                        std::string* temporary) {
  if (storage_problem_) return "the browser's storage is not available: " + *storage_problem_;
  const std::string name = path + ".new";
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return reason(errno);
  *temporary = name;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) return reason(written ? errno : error);
  return std::nullopt;
}

ScoreFileSystem::Failure WebScoreFiles::replace(const std::string& temporary,
                                                const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return reason(errno);
  if (!marrowen_store_scores()) return "the browser's storage refused it: " + take_problem();
  return std::nullopt;
}

void WebScoreFiles::remove(const std::string& temporary) { std::remove(temporary.c_str()); }

}  // namespace marrowen
