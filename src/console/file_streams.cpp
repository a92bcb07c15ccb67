/*
 * Copies bytes through borrowed stdio streams, which neither class closes.
 */
#include "console/file_streams.h"

namespace marrowen {

size_t FileByteSource::read(char* buffer, size_t size) {
  size_t count = 0;
  while (count < size) {
    const int c = std::getc(in_);
    if (c == EOF) break;
    buffer[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // The newline counts, so "ab\n" gives 3; 0 means end of file, a read error or zero `size`.
  return count;
}

void FileByteSink::write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

}  // namespace marrowen
