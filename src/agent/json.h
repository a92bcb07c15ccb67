// The little JSON the agent loop needs: a reader of one flat object per request line, and
// writers of the pieces of a response. Written for speed on short lines: no allocation once the
// buffers have grown, no exceptions on a bad line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marrowen {

// One member's value as the reader saw it.
struct JsonValue {
  enum class Kind { kString, kNumber, kTrue, kFalse, kNull, kOther } kind = Kind::kNull;
  std::string_view text;  // a string unescaped (into the reader's buffer), a number's own text
};

// Reads the members of one JSON object, `{"key": value, ...}`, in their order, and nothing that
// is not JSON: every value is checked to its end (nested ones too), strings must be UTF-8, and a
// key given twice in one object is a fault. Strings are unescaped (\uXXXX and surrogate pairs to
// UTF-8); nested objects and arrays are skipped whole and reported as kOther.
class JsonObjectReader {
 public:
  // Starts on `text`, which must stay alive while members are read. False, with error(), when
  // it does not open an object.
  bool start(std::string_view text);
  // The next member: true with *key and *value set; false at the object's end (error() empty)
  // or at a fault (error() says what). The views stay valid until the next call.
  bool next(std::string_view* key, JsonValue* value);
  const std::string& error() const { return error_; }

 private:
  void skip_blanks();
  bool fail(std::string_view what);
  bool read_string(std::string& out);
  bool skip_value(int depth);

  std::string_view text_;
  size_t at_ = 0;
  bool first_ = true;
  std::string key_;
  std::string value_;
  std::vector<std::string> keys_;  // the object's keys so far: keys_[0, keys_seen_)
  size_t keys_seen_ = 0;
  std::string error_;
};

// A whole number from 0 to 2^64-1 written in JSON; false for anything else.
bool json_whole_number(std::string_view text, uint64_t* value);

// Appends `text` as a JSON string, quotes included: UTF-8 kept, control characters escaped, a
// byte that is no part of a well-formed character written as U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// Appends the shortest decimal text that reads back as the same float (a whole number without a
// point or an exponent).
void append_json_number(std::string& out, float value);
void append_json_number(std::string& out, long long value);
// A whole number from 0 to 2^64-1, as json_whole_number reads it.
void append_json_whole_number(std::string& out, uint64_t value);

}  // namespace marrowen
