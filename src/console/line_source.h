// Reading typed lines from input that is not a terminal: one line per read, ended by LF or CRLF,
// control characters dropped, at most `max_chars` characters kept (a UTF-8 character counts as
// one), the rest of an over-long line read and thrown away in bounded memory.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/file_streams.h"
#include "platform/line_input.h"

namespace marrowen {

// Lines cut from a ByteSource read in large blocks into a buffer of its own.
class BufferedLineSource : public LineInput {
 public:
  explicit BufferedLineSource(std::unique_ptr<ByteSource> source);
  // nullopt at the end of input; a last line without its LF still counts as a line.
  std::optional<std::string> read_line(size_t max_chars) override;
  bool line_waiting() const override;

 private:
  std::unique_ptr<ByteSource> source_;
  std::vector<char> buffer_;
  size_t next_ = 0;  // buffer_[next_, end_) is read but not yet used
  size_t end_ = 0;
  bool ended_ = false;
};

// Lines from a stdio stream.
class StreamLineSource : public BufferedLineSource {
 public:
  explicit StreamLineSource(std::FILE* in)
      : BufferedLineSource(std::make_unique<FileByteSource>(in)) {}
};

// Keeps `c` in a line being built when it is no control character and the line has room; used
// by every line reader so that they all keep the same characters.
void keep_typed_byte(std::string& line, size_t& chars, size_t max_chars, bool& dropping_char,
                     unsigned char c);

}  // namespace marrowen
