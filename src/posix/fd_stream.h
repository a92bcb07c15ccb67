// Standard input and output (or any file descriptor) as the plain back end's byte source and
// sink: read(2) into the back end's own buffer, so that it can tell whether a typed-ahead line is
// already there, and write(2) of whole blocks.
#pragma once

#include <string>

#include "platform/byte_stream.h"

namespace marrowen {

class FdByteSource : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}
  // An error other than an interruption counts as the end of the input.
  size_t read(char* buffer, size_t size) override;

 private:
  int fd_;
};

class FdByteSink : public ByteSink {
 public:
  // With `owned` the descriptor is closed with the sink.
  FdByteSink(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdByteSink() override;
  FdByteSink(const FdByteSink&) = delete;
  FdByteSink& operator=(const FdByteSink&) = delete;
  // What the other side does not take (it is gone, the disk is full) is dropped, with
  // everything after it, and failure() names the error.
  void write(std::string_view bytes) override;
  Failure failure() const override { return failure_; }

 private:
  int fd_;
  bool owned_;
  Failure failure_;
};

}  // namespace marrowen
