/*
 * Reads stdio input at most one line per call, and writes output through until the first failure.
 */
#include "console/file_streams.h"

#include <cerrno>
#include <cstring>

namespace marrowen {

size_t FileByteSource::read(char* buffer, size_t size) {
  size_t count = 0;
  while (count < size) {
    const int c = std::getc(in_);
    if (c == EOF) break;
    buffer[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return count;
}

void FileByteSink::write(std::string_view bytes) {
  if (failure_) return;
  // Clears any stale error, so that a failure that sets none is reported as EIO.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() || std::fflush(out_) != 0) {
    failure_ = std::strerror(errno != 0 ? errno : EIO);
  }
}

}  // namespace marrowen
