// Windows handles (the standard input and output, a transcript file) as the plain back end's
// byte source and sink: ReadFile into the back end's own buffer and WriteFile of whole blocks,
// with no C runtime text translation in between.
#pragma once

#include <windows.h>

#include "platform/byte_stream.h"

namespace marrowen {

class HandleByteSource : public ByteSource {
 public:
  explicit HandleByteSource(HANDLE handle);
  // A closed pipe or any error counts as the end of the input; so does a console line that
  // starts with Ctrl-Z, as Windows users expect.
  size_t read(char* buffer, size_t size) override;

 private:
  HANDLE handle_;
  bool console_;
};

class HandleByteSink : public ByteSink {
 public:
  // With `owned` the handle is closed with the sink.
  HandleByteSink(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  ~HandleByteSink() override;
  HandleByteSink(const HandleByteSink&) = delete;
  HandleByteSink& operator=(const HandleByteSink&) = delete;
  // What the other side does not take (it is gone, the disk is full) is dropped, with
  // everything after it, and failure() names the error.
  void write(std::string_view bytes) override;
  Failure failure() const override { return failure_; }

 private:
  HANDLE handle_;
  bool owned_;
  Failure failure_;
};

// Writes all of `bytes` to `handle`; the reason when it stopped taking them.
Failure write_whole(HANDLE handle, std::string_view bytes);

}  // namespace marrowen
