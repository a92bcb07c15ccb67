// Reading typed lines from input that is not a terminal: one line per read, ended by LF or CRLF,
// control characters dropped, at most `max_chars` characters kept (a UTF-8 character counts as
// one), the rest of an over-long line read and thrown away in bounded memory.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace marrowen {

// Where a line-by-line back end gets its typed lines. A front end can read a terminal in its own
// way behind it (in the terminal's line mode, or key by key with its own echo).
class LineInput {
 public:
  virtual ~LineInput() = default;
  // One line without its line end, at most `max_chars` characters, no control character;
  // nullopt at the end of input.
  virtual std::optional<std::string> read_line(size_t max_chars) = 0;
  // True when the typed line is on the screen already (a terminal in its own line mode showed
  // it, or the reader echoed it as it was typed): the Console must not show it a second time.
  virtual bool shows_typed_line() const { return false; }
};

class StreamLineSource : public LineInput {
 public:
  explicit StreamLineSource(std::FILE* in) : in_(in) {}
  // nullopt at the end of input; a last line without its LF still counts as a line.
  std::optional<std::string> read_line(size_t max_chars) override;

 private:
  std::FILE* in_;
  bool ended_ = false;
};

// Keeps `c` in a line being built when it is no control character and the line has room; used
// by every line reader so that they all keep the same characters.
void keep_typed_byte(std::string& line, size_t& chars, size_t max_chars, bool& dropping_char,
                     unsigned char c);

}  // namespace marrowen
