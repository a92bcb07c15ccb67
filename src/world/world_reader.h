// A cursor over the world data text. Values are separated by commas and line ends (CR); blanks
// and tabs before a value are skipped; a quoted value runs to the next quote (a line end inside
// ends it) and anything after the closing quote up to the separator is skipped; any other value
// runs to the separator with its trailing blanks removed. The text must outlive the reader.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace marrowen {

struct WorldDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr char kEndMarker = '\x1a';

class WorldDataReader {
 public:
  // Reads `text` in place: it must outlive the reader.
  explicit WorldDataReader(std::string_view text) : text_(text) {}

  std::string read_text();
  // Throws WorldDataError for a quoted value or one that is not a decimal number; an empty value
  // reads as 0. The number is the single-precision float nearest the decimal text.
  float read_number();

  size_t values_read() const { return values_read_; }
  // True when the cursor stands at the end marker (or the end of the text).
  bool at_end() const;

 private:
  struct Value {
    std::string text;
    bool quoted = false;
  };
  Value next_value();

  std::string_view text_;
  size_t position_ = 0;
  size_t values_read_ = 0;
};

}  // namespace marrowen
