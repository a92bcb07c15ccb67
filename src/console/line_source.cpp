#include "console/line_source.h"

namespace marrowen {

void keep_typed_byte(std::string& line, size_t& chars, size_t max_chars, bool& dropping_char,
                     unsigned char c) {
  if (c < 0x20 || c == 0x7f) return;
  const bool continuation = (c & 0xC0) == 0x80;
  if (continuation) {
    // A continuation byte belongs to the character before it: kept with it or dropped with it.
    if (!dropping_char && !line.empty()) line += static_cast<char>(c);
    return;
  }
  dropping_char = chars >= max_chars;
  if (dropping_char) return;
  line += static_cast<char>(c);
  ++chars;
}

std::optional<std::string> StreamLineSource::read_line(size_t max_chars) {
  if (ended_) return std::nullopt;
  std::string line;
  size_t chars = 0;
  bool dropping_char = false;
  bool read_anything = false;
  for (;;) {
    const int c = std::getc(in_);
    if (c == EOF) {
      ended_ = true;
      if (!read_anything) return std::nullopt;
      return line;
    }
    read_anything = true;
    if (c == '\n') return line;
    keep_typed_byte(line, chars, max_chars, dropping_char, static_cast<unsigned char>(c));
  }
}

}  // namespace marrowen
