// Where the line-by-line back ends get their bytes and where they put them. A front end hands in
// its own (file descriptors on POSIX, console handles on Windows); console/file_streams.h has
// stdio ones for the tests, the fuzzers and any front end that has nothing better.
//
// The core uses each stream from one thread at a time, never from a signal handler.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/failure.h"

namespace marrowen {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at least one byte and at most `size` into `buffer`, waiting for them; 0 at the end of
  // the input (or when it cannot be read any more).
  virtual size_t read(char* buffer, size_t size) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `bytes`, waiting for the other side to take them. When it cannot (the reader
  // is gone, the disk is full) the rest is dropped, and so is everything written after it:
  // failure() says why from then on.
  virtual void write(std::string_view bytes) = 0;
  virtual Failure failure() const { return std::nullopt; }
};

}  // namespace marrowen
