#include "posix/posix_score_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

namespace marrowen {

namespace {

std::string reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// The folder part of `path` with its closing slash ("" for a bare name), so that a relative
// link target can be put after it.
std::string folder_prefix(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string folder_of(const std::string& path) {
  const std::string prefix = folder_prefix(path);
  if (prefix.empty()) return ".";
  return prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1);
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

std::string temporary_name(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(attempt);
}

}  // namespace

std::string PosixScoreFiles::resolve_link(const std::string& path) {
  // As many hops as the kernel follows; a loop of links comes back unresolved, and opening it
  // then says what is wrong.
  constexpr int kMaxHops = 40;
  std::string current = path;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::string target(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
      if (n < 0) return current;
      if (static_cast<size_t>(n) < target.size()) {
        target.resize(static_cast<size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.empty()) return current;
    if (target.front() != '/') target.insert(0, folder_prefix(current));
    current = std::move(target);
  }
  return path;
}

ScoreFileSystem::ReadResult PosixScoreFiles::read_file(const std::string& path, size_t max_bytes) {
  ReadResult result;
  // Not blocking on open: a FIFO of that name must not hang the end of the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      result.status = ReadStatus::kFailed;
      result.reason = reason(errno);
    }
    return result;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    result.status = ReadStatus::kFailed;
    result.reason = reason(errno);
  } else if (S_ISDIR(status.st_mode)) {
    result.status = ReadStatus::kFailed;
    result.reason = reason(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    result.status = ReadStatus::kNotRegularFile;
  } else {
    result.status = ReadStatus::kRead;
    result.bytes.resize(max_bytes);
    size_t total = 0;
    while (total < max_bytes) {
      const ssize_t n = ::read(fd, result.bytes.data() + total, max_bytes - total);
      if (n < 0) {
        if (errno == EINTR) continue;
        result = {ReadStatus::kFailed, {}, reason(errno)};
        break;
      }
      if (n == 0) break;
      total += static_cast<size_t>(n);
    }
    result.bytes.resize(result.status == ReadStatus::kRead ? total : 0);
  }
  ::close(fd);
  return result;
}

ScoreFileSystem::Failure PosixScoreFiles::lock(const std::string& path, LockId* lock) {
  // Opened for writing where allowed, since flock over NFS is a write lock that needs it; a file
  // the player may only read is locked read-only. A FIFO of that name must not block the open.
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return reason(errno);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    return reason(error);
  }
  *lock = fd;
  return std::nullopt;
}

bool PosixScoreFiles::still_names(LockId lock, const std::string& path) {
  struct stat held {};
  if (::fstat(static_cast<int>(lock), &held) != 0) return false;
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    // The folder was locked because there was no file: right while there still is none.
    return errno == ENOENT && S_ISDIR(held.st_mode);
  }
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void PosixScoreFiles::unlock(LockId lock) {
  ::close(static_cast<int>(lock));  // closing the descriptor gives the lock back
}

ScoreFileSystem::Failure PosixScoreFiles::write_temporary(const std::string& path,
                                                          std::string_view bytes,
                                                          std::string* temporary) {
  struct stat old {};
  const bool keep = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Created with no more permission than the old file has (the umask may take some away, given
  // back below), so that the table is never readable by more people than before.
  const mode_t mode = keep ? (old.st_mode & 0777) : 0666;
  int fd = -1;
  std::string name;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    name = temporary_name(path, attempt);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return reason(errno);
  *temporary = name;

  if (keep) {
    // A score file shared through its group stays shared; when this player is not in that
    // group, the file simply gets the player's own.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_gid != old.st_gid) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  const bool done =
      (!keep || ::fchmod(fd, old.st_mode & 07777) == 0) && write_all(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  if (::close(fd) != 0 && done) return reason(errno);
  if (!done) return reason(error);
  return std::nullopt;
}

ScoreFileSystem::Failure PosixScoreFiles::replace(const std::string& temporary,
                                                  const std::string& path) {
  if (::rename(temporary.c_str(), path.c_str()) != 0) return reason(errno);
  // Makes the rename itself durable. A file system that cannot sync a folder has still done
  // the rename, so a failure here is not a failure to save.
  const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return std::nullopt;
}

void PosixScoreFiles::remove(const std::string& temporary) { ::unlink(temporary.c_str()); }

}  // namespace marrowen
