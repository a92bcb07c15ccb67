/*
 * Moves bytes through ReadFile and WriteFile, at most 1 MiB a call, with write_whole looping until
 * a block is gone or fails and the sink keeping the first error.
 */
#include "windows/handle_stream.h"

#include <algorithm>

#include "windows/windows_score_files.h"

namespace marrowen {

HandleByteSource::HandleByteSource(HANDLE handle) : handle_(handle) {
  DWORD mode = 0;
  // GetConsoleMode fails on a pipe or a file, so its result tells read() whether a leading Ctrl-Z
  // ends the input.
  console_ = GetConsoleMode(handle, &mode) != 0;
}

size_t HandleByteSource::read(char* buffer, size_t size) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1 << 20));
  if (!ReadFile(handle_, buffer, want, &got, nullptr)) return 0;
  // In a pipe Ctrl-Z is a byte like any other.
  if (console_ && got > 0 && buffer[0] == '\x1a') return 0;
  return got;
}

HandleByteSink::~HandleByteSink() {
  if (owned_) CloseHandle(handle_);
}

void HandleByteSink::write(std::string_view bytes) {
  if (!failure_) failure_ = write_whole(handle_, bytes);
}

Failure write_whole(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // One call may take only a part: 2.5 MiB needs at least three, of 1, 1 and 0.5 MiB.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(handle, bytes.data(), want, &written, nullptr)) {
      return windows_error_words(GetLastError());
    }
    // A file that takes nothing more is full.
    if (written == 0) return windows_error_words(ERROR_DISK_FULL);
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

}  // namespace marrowen
