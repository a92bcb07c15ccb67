// Byte streams over stdio, for the tests, the fuzzers and any front end that has nothing better.
#pragma once

#include <cstdio>

#include "platform/byte_stream.h"

namespace marrowen {

// A stdio stream, read up to the end of a line at a time: stdio cannot tell whether more is
// there without waiting for it.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(std::FILE* in) : in_(in) {}
  size_t read(char* buffer, size_t size) override;

 private:
  std::FILE* in_;
};

// A stdio stream, flushed after every write.
class FileByteSink : public ByteSink {
 public:
  explicit FileByteSink(std::FILE* out) : out_(out) {}
  void write(std::string_view bytes) override;
  Failure failure() const override { return failure_; }

 private:
  std::FILE* out_;
  Failure failure_;
};

}  // namespace marrowen
