#include "posix/posix_score_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <thread>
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

std::string base_name(const std::string& path) { return path.substr(folder_prefix(path).size()); }

// The lock: a descriptor of the file (or of its folder) with flock's lock on it, which closing it
// gives back. Only PosixScoreFiles makes them.
class DescriptorLock : public ScoreFileSystem::Lock {
 public:
  explicit DescriptorLock(int descriptor) : fd(descriptor) {}
  ~DescriptorLock() override { ::close(fd); }
  DescriptorLock(const DescriptorLock&) = delete;
  DescriptorLock& operator=(const DescriptorLock&) = delete;
  const int fd;
};

// The signals that ask the program to end wait while a game holds the lock, so that an update
// once begun is finished, whoever plays (a player or a program through --agent): the result
// entered, nothing left beside the file. They come the moment the lock is given back. Held from
// before each try for the lock, so that none comes between taking it and holding them.
thread_local sigset_t held_before{};
thread_local int holds = 0;  // a signal mask is each thread's own

void hold_ending_signals() {
  if (holds++ > 0) return;
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&ending, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &ending, &held_before);
}

void let_ending_signals_come() {
  if (holds == 0 || --holds > 0) return;
  pthread_sigmask(SIG_SETMASK, &held_before, nullptr);
}

// A descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes it now, so that a failing close can be told.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// The folder of `path`, opened, so that the temporary is named relative to it: its name then
// only has to fit in the folder, whatever the length of the folder's own path.
Descriptor open_folder(const std::string& path) {
  return Descriptor(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

std::string temporary_name(std::string_view stem, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return temporary_file_name(stem, ::getpid(), counter++, attempt);
}

size_t name_max_of(int folder) {
  const long max = ::fpathconf(folder, _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : 255;
}

bool process_is_gone(int64_t process) {
  if (process <= 0 || process > INT32_MAX) return false;
  return process != ::getpid() && ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// The temporaries of `stem` whose game is gone were left by a game killed while it held the
// lock, which this game holds now: no live game is writing them.
void remove_left_temporaries(int folder, const std::string& stem) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    int64_t process = 0;
    if (!is_temporary_of(entry->d_name, stem, &process) || !process_is_gone(process)) continue;
    struct stat status {};
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode)) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// Gives the file the old one's group and permission bits, writes it and makes it durable.
// Returns the errno of the step that failed, or 0.
int fill(int fd, std::string_view bytes, const struct stat* old) {
  if (old != nullptr) {
    // A score file shared through its group stays shared; when this player is not in that
    // group, the file simply gets the player's own.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_gid != old->st_gid) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    }
    if (::fchmod(fd, old->st_mode & 07777) != 0) return errno;
  }
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) return errno;
  return 0;
}

// Opens a file with no name in `folder`, or returns an invalid descriptor with errno set. The
// errors that mean the file system has no such files leave errno at EOPNOTSUPP.
Descriptor open_unnamed(int folder, mode_t mode) {
#if defined(__linux__) && defined(O_TMPFILE)
  Descriptor fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (!fd.valid() && (errno == EISDIR || errno == EINVAL || errno == ENOENT)) errno = EOPNOTSUPP;
  return fd;
#else
  static_cast<void>(folder);
  static_cast<void>(mode);
  errno = EOPNOTSUPP;
  return Descriptor();
#endif
}

// Gives the unnamed file `fd` the name `name` in `folder`; false with errno set when it cannot.
bool link_unnamed(int fd, int folder, const std::string& name) {
#if defined(__linux__)
  char own[64];
  std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, own, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;  // no /proc
#else
  static_cast<void>(fd);
  static_cast<void>(folder);
  static_cast<void>(name);
  errno = EOPNOTSUPP;
  return false;
#endif
}

// The journal's name beside the table at `path`, in `folder`.
std::string journal_name(int folder, const std::string& path) {
  return temporary_stem(base_name(path), name_max_of(folder)) + ".journal";
}

}  // namespace

int PosixScoreFiles::no_follow() const { return in_place_ ? O_NOFOLLOW : 0; }

std::string PosixScoreFiles::resolve_link(const std::string& path) {
  if (in_place_) return path;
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

ScoreFileSystem::ReadResult PosixScoreFiles::read_file(const std::string& path,
                                                       const ByteTaker& take) {
  ReadResult result;
  // Not blocking on open: a FIFO of that name must not hang the end of the game.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow()));
  if (!fd.valid()) {
    if (errno != ENOENT) result = {ReadStatus::kFile, reason(errno)};
    return result;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return {ReadStatus::kFile, reason(errno)};
  if (S_ISDIR(status.st_mode)) return {ReadStatus::kNotRegularFile, reason(EISDIR)};
  if (!S_ISREG(status.st_mode)) return {ReadStatus::kNotRegularFile, {}};
  std::string piece(size_t{64} * 1024, '\0');
  for (;;) {
    const ssize_t n = ::read(fd.get(), piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {ReadStatus::kFile, reason(errno)};
    }
    if (n == 0 || !take(std::string_view(piece.data(), static_cast<size_t>(n)))) break;
  }
  return {ReadStatus::kFile, {}};
}

ScoreFileSystem::LockResult PosixScoreFiles::lock(const std::string& path, double seconds) {
  // Opened for writing where allowed, since flock over NFS is a write lock that needs it; a file
  // the player may only read is locked read-only. A FIFO of that name must not block the open.
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | no_follow());
  if (fd < 0 && errno != ENOENT) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow());
  }
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return {LockStatus::kBusy, nullptr, reason(errno)};
  // Tried again and again rather than waited for in one call, so that the wait can be bounded
  // and a signal can end it; the naps grow, so that a long wait costs next to nothing.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(seconds, 0.0)));
  std::chrono::microseconds nap(500);
  for (;;) {
    hold_ending_signals();
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return {LockStatus::kHeld, std::make_unique<DescriptorLock>(fd), {}};
    }
    const int error = errno;
    let_ending_signals_come();  // a signal may end the wait
    if (error == EINTR) continue;
    LockResult result{LockStatus::kBusy, nullptr, reason(error)};
    if (error == EWOULDBLOCK) {
      if (asked_to_end_ && asked_to_end_()) {
        result = {LockStatus::kStopped, nullptr, {}};
      } else if (Clock::now() >= until) {
        result = {LockStatus::kBusy, nullptr, {}};
      } else {
        std::this_thread::sleep_for(nap);
        nap = std::min(nap * 2, std::chrono::microseconds(20000));
        continue;
      }
    }
    ::close(fd);
    return result;
  }
}

bool PosixScoreFiles::still_names(const Lock& lock, const std::string& path) {
  struct stat held {};
  if (::fstat(static_cast<const DescriptorLock&>(lock).fd, &held) != 0) return false;
  struct stat named {};
  if ((in_place_ ? ::lstat(path.c_str(), &named) : ::stat(path.c_str(), &named)) != 0) {
    // The folder was locked because there was no file: right while there still is none.
    return errno == ENOENT && S_ISDIR(held.st_mode);
  }
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void PosixScoreFiles::unlock(std::unique_ptr<Lock> lock) {
  lock.reset();
  let_ending_signals_come();
}

Failure PosixScoreFiles::write_temporary(const std::string& path, std::string_view bytes,
                                         std::string* temporary) {
  const Descriptor folder = open_folder(path);
  if (!folder.valid()) return reason(errno);
  const std::string file_name = base_name(path);
  const std::string stem = temporary_stem(file_name, name_max_of(folder.get()));
  remove_left_temporaries(folder.get(), stem);

  struct stat old {};
  const bool keep =
      ::fstatat(folder.get(), file_name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
  // Created with no more permission than the old file has (the umask may take some away, given
  // back below), so that the table is never readable by more people than before.
  mode_t mode = keep ? (old.st_mode & 0777) : 0666;
  const struct stat* model = keep ? &old : nullptr;
  // A shared table made anew is the folder's group's to write, whatever this player's umask.
  struct stat shared {};
  if (!keep && in_place_ && ::fstat(folder.get(), &shared) == 0) {
    shared.st_mode = S_IFREG | 0664;
    mode = 0664;
    model = &shared;
  }

  // Written with no name first, so that a game killed before the name is given leaves nothing.
  Descriptor unnamed = open_unnamed(folder.get(), mode);
  if (unnamed.valid()) {
    if (const int error = fill(unnamed.get(), bytes, model)) return reason(error);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::string name = temporary_name(stem, attempt);
      if (link_unnamed(unnamed.get(), folder.get(), name)) {
        *temporary = folder_prefix(path) + name;
        if (!unnamed.close()) return reason(errno);
        return std::nullopt;
      }
      if (errno != EEXIST) break;
    }
    // A file system that makes unnamed files but cannot link them in: the named way below.
    if (errno != EOPNOTSUPP && errno != EPERM && errno != ENOENT && errno != EXDEV) {
      return reason(errno);
    }
  } else if (errno != EOPNOTSUPP) {
    return reason(errno);
  }

  int created = -1;
  std::string name;
  for (unsigned attempt = 0; created < 0 && attempt < 100; ++attempt) {
    name = temporary_name(stem, attempt);
    created = ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (created < 0 && errno != EEXIST) break;
  }
  if (created < 0) return reason(errno);
  Descriptor fd(created);
  *temporary = folder_prefix(path) + name;
  if (const int error = fill(fd.get(), bytes, model)) return reason(error);
  if (!fd.close()) return reason(errno);
  return std::nullopt;
}

Failure PosixScoreFiles::replace(const std::string& temporary, const std::string& path) {
  const Descriptor folder = open_folder(path);
  if (!folder.valid()) return reason(errno);
  if (::renameat(folder.get(), base_name(temporary).c_str(), folder.get(),
                 base_name(path).c_str()) != 0) {
    return reason(errno);
  }
  // Makes the rename itself durable. A file system that cannot sync a folder has still done
  // the rename, so a failure here is not a failure to save.
  ::fsync(folder.get());
  return std::nullopt;
}

void PosixScoreFiles::remove(const std::string& temporary) {
  const Descriptor folder = open_folder(temporary);
  if (folder.valid()) ::unlinkat(folder.get(), base_name(temporary).c_str(), 0);
}

ScoreFileSystem::Journal PosixScoreFiles::read_journal(const std::string& path, size_t max_bytes) {
  const Descriptor folder = open_folder(path);
  if (!folder.valid()) return {JournalStatus::kFound, {}, reason(errno)};
  const std::string name = journal_name(folder.get(), path);
  const Descriptor fd(
      ::openat(folder.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    if (errno == ENOENT) return {};
    return {JournalStatus::kFound, {}, reason(errno)};
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return {JournalStatus::kFound, {}, reason(errno)};
  if (!S_ISREG(status.st_mode)) return {JournalStatus::kFound, {}, "it is not a regular file"};
  Journal journal{JournalStatus::kFound, {}, {}};
  std::string piece(size_t{64} * 1024, '\0');
  while (journal.bytes.size() <= max_bytes) {
    const ssize_t n = ::read(fd.get(), piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {JournalStatus::kFound, {}, reason(errno)};
    }
    if (n == 0) break;
    journal.bytes.append(piece.data(), static_cast<size_t>(n));
  }
  if (journal.bytes.size() > max_bytes + 1) journal.bytes.resize(max_bytes + 1);
  return journal;
}

Failure PosixScoreFiles::write_journal(const std::string& path, std::string_view bytes) {
  const Descriptor folder = open_folder(path);
  if (!folder.valid()) return reason(errno);
  const std::string name = journal_name(folder.get(), path);
  struct stat table {};
  if (::fstatat(folder.get(), base_name(path).c_str(), &table, AT_SYMLINK_NOFOLLOW) != 0) {
    return reason(errno);
  }
  // As readable as the table and no more; every game of the table's group must read it.
  const mode_t mode = table.st_mode & 0666;
  Descriptor fd(::openat(folder.get(), name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!fd.valid()) return reason(errno);
  int error = 0;
  if (::fchmod(fd.get(), mode) != 0 || !write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
    error = errno;
  }
  if (!fd.close() && error == 0) error = errno;
  // The journal's name must outlive a crash too, or a whole journal could vanish with it.
  if (error == 0 && ::fsync(folder.get()) != 0 && errno != EINVAL) error = errno;
  if (error != 0) {
    ::unlinkat(folder.get(), name.c_str(), 0);
    return reason(error);
  }
  return std::nullopt;
}

Failure PosixScoreFiles::rewrite(const std::string& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return reason(errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return reason(errno);
  if (!S_ISREG(status.st_mode)) return std::string("it is not a regular file");
  off_t at = 0;
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t n = ::pwrite(fd.get(), rest.data(), rest.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return reason(errno);
    }
    rest.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.get()) != 0) {
    return reason(errno);
  }
  if (!fd.close()) return reason(errno);
  return std::nullopt;
}

Failure PosixScoreFiles::remove_journal(const std::string& path) {
  const Descriptor folder = open_folder(path);
  if (!folder.valid()) return reason(errno);
  if (::unlinkat(folder.get(), journal_name(folder.get(), path).c_str(), 0) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return reason(errno);
  }
  ::fsync(folder.get());
  return std::nullopt;
}

}  // namespace marrowen
