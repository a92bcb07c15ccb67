/*
 * Reads one JSON object member by member and writes JSON strings and numbers. A JsonObjectReader
 * moves the cursor at_ through text_: start finds the opening brace, then each call of next checks
 * one member and hands out its key and value until it returns false, with error_ set if the text
 * was bad. Nested objects and arrays are checked by skip_value and handed out as raw text. The
 * append functions work without the reader, adding to the end of the caller's string.
 */
#include "agent/json.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "console/text_width.h"

namespace marrowen {

namespace {

// skip_value recurses once for each level and next starts it at 0, so values at depths 0 to 64
// pass and one at 65 is refused. This bounds the stack whatever the request holds.
constexpr int kMaxDepth = 64;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// U+20AC, for example, takes the three-byte branch and gives E2 82 AC. The caller passes no
// surrogates and nothing above U+10FFFF.
void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Where the literal (true, false, null) or number that begins at `at` ends, with its kind; npos
// when none begins there. A number is JSON's: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
size_t scalar_end(std::string_view t, size_t at, JsonValue::Kind* kind) {
  for (const auto& [word, k] : {std::pair{std::string_view("true"), JsonValue::Kind::kTrue},
                                std::pair{std::string_view("false"), JsonValue::Kind::kFalse},
                                std::pair{std::string_view("null"), JsonValue::Kind::kNull}}) {
    // What follows the word is not looked at: "truex" ends after "true", and the reader then fails
    // at the "x", where it wants a comma or a closing bracket. A number such as 01 likewise ends
    // after its 0.
    if (t.substr(at, word.size()) == word) {
      *kind = k;
      return at + word.size();
    }
  }
  auto digit = [&t](size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
  size_t i = at;
  if (i < t.size() && t[i] == '-') ++i;
  if (!digit(i)) return std::string_view::npos;
  if (t[i] == '0') {
    ++i;
  } else {
    while (digit(i)) ++i;
  }
  if (i < t.size() && t[i] == '.') {
    // A point needs a digit after it, so "1." is refused as a whole, not read as 1.
    if (!digit(++i)) return std::string_view::npos;
    while (digit(i)) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digit(i)) return std::string_view::npos;
    while (digit(i)) ++i;
  }
  *kind = JsonValue::Kind::kNumber;
  return i;
}

}  // namespace

bool JsonObjectReader::start(std::string_view text) {
  text_ = text;
  at_ = 0;
  first_ = true;
  // Only the count goes back to 0; the strings in keys_ stay, to be reused for this object's keys.
  keys_seen_ = 0;
  error_.clear();
  skip_blanks();
  if (at_ >= text_.size() || text_[at_] != '{') return fail("a request is one JSON object");
  ++at_;
  return true;
}

void JsonObjectReader::skip_blanks() {
  while (at_ < text_.size() &&
         (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
    ++at_;
  }
}

// The byte is counted from 1 and taken from at_, so a caller that has read past the culprit sets
// at_ back first. The result is always false, which lets callers return it directly.
bool JsonObjectReader::fail(std::string_view what) {
  error_.assign("not JSON: ");
  error_.append(what);
  error_.append(" (at byte ");
  error_.append(std::to_string(at_ + 1));
  error_.append(")");
  return false;
}

// at_ must stand on the opening quote; on success it ends just past the closing one, with the
// unescaped text in out.
bool JsonObjectReader::read_string(std::string& out) {
  out.clear();
  ++at_;  // the opening quote
  for (;;) {
    size_t run = at_;
    while (run < text_.size() && text_[run] != '"' && text_[run] != '\\' &&
           static_cast<unsigned char>(text_[run]) >= 0x20) {
      if (static_cast<unsigned char>(text_[run]) < 0x80) {
        ++run;
        continue;
      }
      // JSON is UTF-8: a byte that is no part of a well-formed character is no JSON.
      const size_t length = well_formed_utf8_length(text_.substr(run));
      if (length == 0) {
        at_ = run;
        return fail("a string holds a byte that is not UTF-8");
      }
      run += length;
    }
    out.append(text_.data() + at_, run - at_);
    at_ = run;
    if (at_ >= text_.size()) return fail("a string is not closed");
    const char c = text_[at_];
    if (c == '"') {
      ++at_;
      return true;
    }
    if (c != '\\') return fail("a control character stands unescaped in a string");
    if (++at_ >= text_.size()) return fail("a string is not closed");
    const char e = text_[at_++];
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto read_hex = [this](uint32_t* code) {
          // at_ moves only when all four digits are good, so an error points at the first of them.
          if (text_.size() - at_ < 4) return false;
          uint32_t v = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = hex_digit(text_[at_ + i]);
            if (d < 0) return false;
            v = v * 16 + static_cast<uint32_t>(d);
          }
          at_ += 4;
          *code = v;
          return true;
        };
        uint32_t code = 0;
        if (!read_hex(&code)) return fail("\\u needs four hex digits");
        // A high surrogate followed by a low one makes one character: D83D and DE00 give 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
          const size_t back = at_;
          at_ += 2;
          uint32_t low = 0;
          if (read_hex(&low) && low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else {
            at_ = back;
          }
        }
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // a surrogate without its pair
        append_utf8(out, code);
        break;
      }
      default:
        // Back onto the letter after the backslash, so that the error names its place.
        --at_;
        return fail("a string holds an unknown escape");
    }
  }
}

// Checks a value of any kind and leaves at_ just past it. value_ serves as scratch space for the
// strings met on the way, so its content means nothing afterwards.
bool JsonObjectReader::skip_value(int depth) {
  if (depth > kMaxDepth) return fail("values nested too deep");
  skip_blanks();
  if (at_ >= text_.size()) return fail("a value is missing");
  const char open = text_[at_];
  if (open == '"') return read_string(value_);
  if (open != '{' && open != '[') {
    JsonValue::Kind kind = JsonValue::Kind::kOther;
    const size_t end = scalar_end(text_, at_, &kind);
    if (end == std::string_view::npos) return fail("a value is none of JSON's");
    at_ = end;
    return true;
  }
  const char close = open == '{' ? '}' : ']';
  ++at_;
  skip_blanks();
  // The empty object or array is settled here, so the loop can demand an element each time round;
  // that is how "[1,]" is refused.
  if (at_ < text_.size() && text_[at_] == close) {
    ++at_;
    return true;
  }
  // The keys of a nested object, to find one given twice; only unknown members nest.
  std::vector<std::string> keys;
  for (;;) {
    if (open == '{') {
      skip_blanks();
      if (at_ >= text_.size() || text_[at_] != '"') return fail("a key must be a string");
      const size_t key_at = at_;
      if (!read_string(value_)) return false;
      for (const std::string& key : keys) {
        if (key == value_) {
          at_ = key_at;
          return fail("a key stands twice in one object");
        }
      }
      keys.push_back(value_);
      skip_blanks();
      if (at_ >= text_.size() || text_[at_] != ':') return fail("a ':' is missing after a key");
      ++at_;
    }
    if (!skip_value(depth + 1)) return false;
    skip_blanks();
    if (at_ >= text_.size()) return fail("an object or array is not closed");
    if (text_[at_] == ',') {
      ++at_;
      continue;
    }
    if (text_[at_] == close) {
      ++at_;
      return true;
    }
    return fail("a ',' or the end is missing");
  }
}

// The key handed out is a view of key_, which the next call overwrites.
bool JsonObjectReader::next(std::string_view* key, JsonValue* value) {
  skip_blanks();
  if (at_ >= text_.size()) return fail("the object is not closed");
  if (text_[at_] == '}') {
    ++at_;
    skip_blanks();
    if (at_ != text_.size()) return fail("something follows the object");
    return false;
  }
  if (!first_) {
    if (text_[at_] != ',') return fail("a ',' or '}' is missing");
    ++at_;
    skip_blanks();
  }
  first_ = false;
  if (at_ >= text_.size() || text_[at_] != '"') return fail("a key must be a string");
  const size_t key_at = at_;
  if (!read_string(key_)) return false;
  for (size_t i = 0; i < keys_seen_; ++i) {
    if (keys_[i] == key_) {
      at_ = key_at;
      return fail("a key stands twice in one object");
    }
  }
  if (keys_seen_ == keys_.size()) keys_.emplace_back();
  keys_[keys_seen_++].assign(key_);
  skip_blanks();
  if (at_ >= text_.size() || text_[at_] != ':') return fail("a ':' is missing after a key");
  ++at_;
  skip_blanks();
  if (at_ >= text_.size()) return fail("a value is missing");
  const char c = text_[at_];
  const size_t from = at_;
  if (c == '"') {
    if (!read_string(value_)) return false;
    *value = {JsonValue::Kind::kString, value_};
  } else if (c == '{' || c == '[') {
    if (!skip_value(0)) return false;
    *value = {JsonValue::Kind::kOther, text_.substr(from, at_ - from)};
  } else {
    JsonValue::Kind kind = JsonValue::Kind::kOther;
    const size_t end = scalar_end(text_, at_, &kind);
    if (end == std::string_view::npos) return fail("a value is none of JSON's");
    at_ = end;
    *value = {kind, text_.substr(from, at_ - from)};
  }
  *key = key_;
  return true;
}

bool json_whole_number(std::string_view text, uint64_t* value) {
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since the sum would wrap round. With v at 1844674407370955161 a
    // last digit 5 passes, giving the largest uint64_t, while for 6 the limit drops to
    // 1844674407370955160 and the text is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

// text must not lie inside out, because the resize may move out's storage. Unlike the reader,
// which refuses malformed UTF-8, this puts U+FFFD for each bad byte, so the result is well-formed
// whatever text holds.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // What each byte needs: 0 copied as it is, 1 an escape, 2 the start of a UTF-8 character.
  static constexpr std::array<uint8_t, 256> kKind = [] {
    std::array<uint8_t, 256> kind{};
    for (size_t c = 0; c < 0x20; ++c) kind[c] = 1;
    kind['"'] = 1;
    kind['\\'] = 1;
    for (size_t c = 0x80; c < 0x100; ++c) kind[c] = 2;
    return kind;
  }();
  // Written in place: no byte takes more than six (\u00XX, or U+FFFD's three).
  const size_t start = out.size();
  out.resize(start + 6 * text.size() + 2);
  char* p = out.data() + start;
  *p++ = '"';
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const uint8_t kind = kKind[c];
    if (kind == 0) {
      *p++ = static_cast<char>(c);
      ++i;
    } else if (kind == 2) {
      const size_t length = well_formed_utf8_length(text.substr(i));
      if (length == 0) {
        *p++ = '\xEF';  // U+FFFD
        *p++ = '\xBF';
        *p++ = '\xBD';
        ++i;
      } else {
        std::memcpy(p, text.data() + i, length);
        p += length;
        i += length;
      }
    } else {
      ++i;
      *p++ = '\\';
      switch (c) {
        case '"':
        case '\\':
          *p++ = static_cast<char>(c);
          break;
        case '\n':
          *p++ = 'n';
          break;
        case '\r':
          *p++ = 'r';
          break;
        case '\t':
          *p++ = 't';
          break;
        default:
          *p++ = 'u';
          *p++ = '0';
          *p++ = '0';
          *p++ = kHex[c >> 4];
          *p++ = kHex[c & 15];
      }
    }
  }
  *p++ = '"';
  // Cuts off the unused room: a letter and a line feed reserve 14 bytes but need 5, quotes
  // included.
  out.resize(static_cast<size_t>(p - out.data()));
}

namespace {

void append_digits(std::string& out, bool negative, unsigned long long v) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  // Digits come lowest first, so they are laid down from the end backwards. The body runs at least
  // once, which gives "0" for zero; 20 digits and a sign fit in the 24 bytes.
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

}  // namespace

void append_json_number(std::string& out, long long value) {
  // The size is worked out in unsigned arithmetic because the lowest long long has no positive
  // counterpart and negating it would overflow.
  const bool negative = value < 0;
  append_digits(out, negative,
                negative ? 0ULL - static_cast<unsigned long long>(value)
                         : static_cast<unsigned long long>(value));
}

void append_json_whole_number(std::string& out, uint64_t value) {
  append_digits(out, false, value);
}

void append_json_number(std::string& out, float value) {
  // The game's figures are whole numbers nearly always.
  if (value == std::trunc(value) && std::fabs(value) < 1e15f) {
    // Negative zero comes this way too and is written as "0". Infinity and NaN fail the test above
    // and go on to the next one.
    append_json_number(out, static_cast<long long>(value));
    return;
  }
  if (!std::isfinite(value)) {  // JSON has no infinity; readers take 1e999 for it
    out += std::isnan(value) ? "null" : (value > 0 ? "1e999" : "-1e999");
    return;
  }
  // Hit points and points carry a fraction of a few decimal places at most: the fewest places
  // that give the float back, written as a whole number with the point put in.
  if (std::fabs(value) < 1e9f) {
    double scale = 1;
    // For 0.05 one place gives 1, that is 0.1, which is not the value; two places give 5, and 5 /
    // 100 as a float is. Below 1e9, six places keep scaled within about 1e15, well inside a long
    // long.
    for (int places = 1; places <= 6; ++places) {
      scale *= 10;
      const long long scaled = std::llround(static_cast<double>(value) * scale);
      if (static_cast<float>(static_cast<double>(scaled) / scale) != value) continue;
      char digits[32];
      char* end = digits + sizeof digits;
      char* p = end;
      unsigned long long v = static_cast<unsigned long long>(scaled < 0 ? -scaled : scaled);
      // Runs on past the last digit of v until the point and one digit before it are written: 5
      // with two places becomes "0.05", 125 with one place "12.5".
      for (int i = 0; i < places || v != 0 || i == places; ++i) {
        if (i == places) *--p = '.';
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
      }
      if (value < 0) *--p = '-';
      out.append(p, static_cast<size_t>(end - p));
      return;
    }
  }
  char text[32];
  // Reached by values that six places do not give back and by whole ones from 1e15 up. Nine
  // significant digits are enough to restore any float, so the last try always holds.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  out += text;
}

}  // namespace marrowen
