#include "console/line_source.h"

#include <cstring>

#include "console/text_width.h"

namespace marrowen {

namespace {
constexpr size_t kInputBlock = 1 << 16;
}  // namespace

void keep_typed_byte(std::string& line, size_t& chars, size_t max_chars, bool& dropping_char,
                     unsigned char c) {
  if (c < 0x20 || c == 0x7f) return;
  if (is_utf8_continuation(c)) {
    // A continuation byte belongs to the character before it: kept with it or dropped with it.
    if (dropping_char || line.empty()) return;
    if (c <= 0x9f && static_cast<unsigned char>(line.back()) == 0xc2) {
      // U+0080 to U+009F are the C1 controls, dropped as the others are: some terminals take
      // U+009B for the start of an escape sequence.
      line.pop_back();
      --chars;
      dropping_char = true;
      return;
    }
    line += static_cast<char>(c);
    return;
  }
  dropping_char = chars >= max_chars;
  if (dropping_char) return;
  line += static_cast<char>(c);
  ++chars;
}

BufferedLineSource::BufferedLineSource(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), buffer_(kInputBlock) {}

bool BufferedLineSource::line_waiting() const {
  return ended_ || std::memchr(buffer_.data() + next_, '\n', end_ - next_) != nullptr;
}

std::optional<std::string> BufferedLineSource::read_line(size_t max_chars) {
  std::string line;
  size_t chars = 0;
  bool dropping_char = false;
  bool read_anything = false;
  for (;;) {
    if (next_ == end_) {
      next_ = 0;
      end_ = ended_ ? 0 : source_->read(buffer_.data(), buffer_.size());
      if (end_ == 0) {
        ended_ = true;
        if (!read_anything) return std::nullopt;
        return line;
      }
    }
    read_anything = true;
    const char* from = buffer_.data() + next_;
    const auto* line_end = static_cast<const char*>(std::memchr(from, '\n', end_ - next_));
    const size_t stop = line_end != nullptr ? static_cast<size_t>(line_end - buffer_.data()) : end_;
    for (size_t i = next_; i < stop; ++i) {
      keep_typed_byte(line, chars, max_chars, dropping_char,
                      static_cast<unsigned char>(buffer_[i]));
    }
    if (line_end != nullptr) {
      next_ = stop + 1;
      return line;
    }
    next_ = stop;
  }
}

}  // namespace marrowen
