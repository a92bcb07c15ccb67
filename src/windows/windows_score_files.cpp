#include "windows/windows_score_files.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "endgame/score_file.h"
#include "windows/wide_text.h"

namespace marrowen {

namespace {

struct ErrorWords {
  DWORD error;
  const char* words;
};

// Win32 errors as the errno that Linux would give for the same trouble, in its words.
constexpr std::array<ErrorWords, 18> kErrorWords = {{
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_BAD_NETPATH, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_SHARING_VIOLATION, "Device or resource busy"},
    {ERROR_LOCK_VIOLATION, "Device or resource busy"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_WRITE_PROTECT, "Read-only file system"},
    {ERROR_INVALID_NAME, "Invalid argument"},
    {ERROR_DIRECTORY, "Not a directory"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_ALREADY_EXISTS, "File exists"},
    // A pipe whose reader is gone, as standard output.
    {ERROR_BROKEN_PIPE, "Broken pipe"},
    {ERROR_NO_DATA, "Broken pipe"},
}};

constexpr char kIsADirectory[] = "Is a directory";

std::string last_error_words() { return windows_error_words(GetLastError()); }

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Closes a handle on every way out of a function.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Closes now; false when the close itself failed.
  bool close() {
    if (!valid()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// The lock: a named mutex of the path, owned by this thread, which closing it gives back. Only
// WindowsScoreFiles makes them.
class MutexLock : public ScoreFileSystem::Lock {
 public:
  explicit MutexLock(HANDLE mutex) : mutex_(mutex) {}
  ~MutexLock() override {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  HANDLE mutex_;
};

// Other games may read, replace or remove the file while this one has it open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring strip_long_prefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// The mutex name for the file at `path`: one per file, whatever the spelling of its path.
std::wstring lock_name(const std::string& path) {
  const std::wstring wide = wide_from_utf8(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD size =
      GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (size > full.size()) {
    full.resize(size);
    size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  }
  full.resize(size == 0 ? 0 : size);
  if (full.empty()) full = wide;
  CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  // FNV-1a: a mutex name may not hold a backslash, and may be shorter than a path.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const wchar_t unit : full) {
    hash = (hash ^ static_cast<uint16_t>(unit)) * 0x100000001b3ull;
  }
  wchar_t digits[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 0xf];
  digits[16] = L'\0';
  return std::wstring(L"marrowen-scores-") + digits;
}

// The folder part of `path` with its closing separator ("" for a bare name).
std::string folder_prefix(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool process_is_gone(int64_t process) {
  if (process <= 0 || process > int64_t{UINT32_MAX}) return false;
  if (static_cast<DWORD>(process) == GetCurrentProcessId()) return false;
  const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
  if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  const bool gone = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  CloseHandle(handle);
  return gone;
}

// The temporaries of `stem` in `folder` whose game is gone were left by a game killed while it
// held the lock, which this game holds now: no live game is writing them.
void remove_left_temporaries(const std::string& folder, const std::string& stem) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(wide_from_utf8(folder + stem + ".tmp*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = utf8_from_wide(found.cFileName);
    int64_t process = 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        is_temporary_of(name, stem, &process) && process_is_gone(process)) {
      DeleteFileW(wide_from_utf8(folder + name).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::string windows_error_words(unsigned long error) {
  for (const ErrorWords& entry : kErrorWords) {
    if (entry.error == error) return entry.words;
  }
  return "Input/output error";
}

std::string WindowsScoreFiles::resolve_link(const std::string& path) {
  const std::wstring wide = wide_from_utf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return path;
  }
  // Opening follows the link to the file itself, which then names its own path.
  Handle file(CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return path;
  std::wstring target(MAX_PATH, L'\0');
  DWORD size = GetFinalPathNameByHandleW(file.get(), target.data(),
                                         static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
  if (size >= target.size()) {
    target.resize(size + 1);
    size = GetFinalPathNameByHandleW(file.get(), target.data(), size + 1, FILE_NAME_NORMALIZED);
  }
  if (size == 0 || size >= target.size()) return path;
  target.resize(size);
  return utf8_from_wide(strip_long_prefix(target));
}

ScoreFileSystem::ReadResult WindowsScoreFiles::read_file(const std::string& path,
                                                         const ByteTaker& take) {
  ReadResult result;
  // Backup semantics opens a folder too, so that it can be told apart from a missing file.
  Handle file(CreateFileW(wide_from_utf8(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (!missing(error)) result = {ReadStatus::kFile, windows_error_words(error)};
    return result;
  }
  // NUL, CON, COM1 and pipes are no files on disk; reading them could wait for ever.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.status = ReadStatus::kNotRegularFile;
    return result;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.get(), &information)) {
    return {ReadStatus::kFile, last_error_words()};
  }
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return {ReadStatus::kNotRegularFile, kIsADirectory};
  }
  std::string piece(size_t{64} * 1024, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr)) {
      return {ReadStatus::kFile, last_error_words()};
    }
    if (got == 0 || !take(std::string_view(piece.data(), got))) break;
  }
  return {ReadStatus::kFile, {}};
}

ScoreFileSystem::LockResult WindowsScoreFiles::lock(const std::string& path, double seconds) {
  const std::wstring name = lock_name(path);
  // Global: games in every session of this machine; a session that may not make global names
  // still keeps its own games apart.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
  if (mutex == nullptr) mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (mutex == nullptr) return {LockStatus::kBusy, nullptr, last_error_words()};
  // An abandoned mutex is one a game died holding: the file is whole either way, since every
  // write goes through a replacement. There are no signals to end the wait early here: Ctrl-C
  // and a closed console end the program as they do at any other moment.
  const DWORD milliseconds = static_cast<DWORD>(std::max(seconds, 0.0) * 1000);
  const DWORD waited = WaitForSingleObject(mutex, milliseconds);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    return {LockStatus::kHeld, std::make_unique<MutexLock>(mutex), {}};
  }
  LockResult result{LockStatus::kBusy, nullptr, {}};
  if (waited != WAIT_TIMEOUT) result = {LockStatus::kBusy, nullptr, last_error_words()};
  CloseHandle(mutex);
  return result;
}

bool WindowsScoreFiles::still_names(const Lock&, const std::string&) {
  // The mutex belongs to the path, not to the file that was there when it was taken.
  return true;
}

void WindowsScoreFiles::unlock(std::unique_ptr<Lock> lock) { lock.reset(); }

Failure WindowsScoreFiles::write_temporary(const std::string& path, std::string_view bytes,
                                           std::string* temporary) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = folder_prefix(path);
  // A name of a folder may be 255 UTF-16 units long, never fewer than its UTF-8 bytes.
  const std::string stem = temporary_stem(std::string_view(path).substr(folder.size()), 255);
  remove_left_temporaries(folder, stem);
  const int64_t process = GetCurrentProcessId();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder + temporary_file_name(stem, process, counter++, attempt);
    Handle file(CreateFileW(wide_from_utf8(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return last_error_words();
    }
    *temporary = name;
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
      if (!WriteFile(file.get(), bytes.data(), want, &written, nullptr)) return last_error_words();
      bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file.get())) return last_error_words();
    if (!file.close()) return last_error_words();
    return std::nullopt;
  }
  return windows_error_words(ERROR_FILE_EXISTS);
}

Failure WindowsScoreFiles::replace(const std::string& temporary, const std::string& path) {
  const std::wstring from = wide_from_utf8(temporary);
  const std::wstring to = wide_from_utf8(path);
  // A file that another program has open (a virus scanner, an editor, a backup) cannot be
  // replaced until it lets go, which it does within moments.
  constexpr int kTries = 100;
  constexpr DWORD kWaitMs = 20;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return std::nullopt;
    }
    const DWORD error = GetLastError();
    const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!held || attempt == kTries) return windows_error_words(error);
    Sleep(kWaitMs);
  }
}

void WindowsScoreFiles::remove(const std::string& temporary) {
  DeleteFileW(wide_from_utf8(temporary).c_str());
}

}  // namespace marrowen
