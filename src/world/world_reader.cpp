/*
 * Cuts the text into values with one cursor that only moves forward. read_text and read_number
 * both go through next_value, which takes a value and steps past its separator; read_number then
 * checks and converts the text, so a number it refuses is already consumed.
 */
#include "world/world_reader.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace marrowen {

namespace {
// Each character separates on its own, so CR LF after a value would give an empty value between
// the two.
bool is_line_end(char c) { return c == '\r' || c == '\n'; }
}  // namespace

bool WorldDataReader::at_end() const {
  return position_ >= text_.size() || text_[position_] == kEndMarker;
}

WorldDataReader::Value WorldDataReader::next_value() {
  if (at_end()) {
    throw WorldDataError("the world data ends after " + std::to_string(values_read_) + " values");
  }
  while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) {
    ++position_;
  }
  Value value;
  const auto stops = [&](size_t i) {
    return i >= text_.size() || text_[i] == ',' || is_line_end(text_[i]) || text_[i] == kEndMarker;
  };
  if (position_ < text_.size() && text_[position_] == '"') {
    value.quoted = true;
    ++position_;
    while (position_ < text_.size() && text_[position_] != '"' && !is_line_end(text_[position_]) &&
           text_[position_] != kEndMarker) {
      value.text += text_[position_++];
    }
    if (position_ < text_.size() && text_[position_] == '"') ++position_;
    while (!stops(position_)) ++position_;
  } else {
    while (!stops(position_)) value.text += text_[position_++];
    while (!value.text.empty() && value.text.back() == ' ') value.text.pop_back();
  }
  // Step over the separator; the end marker stays for at_end().
  if (position_ < text_.size() && text_[position_] != kEndMarker) ++position_;
  // Counted before read_number judges the value, so its errors number the values from 1.
  ++values_read_;
  return value;
}

std::string WorldDataReader::read_text() { return next_value().text; }

float WorldDataReader::read_number() {
  const Value value = next_value();
  if (value.quoted) {
    throw WorldDataError("value " + std::to_string(values_read_) + " is quoted where a number " +
                         "belongs: \"" + value.text + "\"");
  }
  if (value.text.empty()) return 0;
  std::string_view digits = value.text;
  if (digits.front() == '+') digits.remove_prefix(1);
  bool valid = !digits.empty();
  // A minus may only lead, and letters fail, which keeps out forms strtof would take, such as 1e5,
  // inf or 0x10.
  for (size_t i = valid && digits.front() == '-' ? 1 : 0; i < digits.size(); ++i) {
    if (!((digits[i] >= '0' && digits[i] <= '9') || digits[i] == '.')) valid = false;
  }
  // strtof rounds the decimal straight to the nearest float, as the rules need, and unlike a
  // float from_chars it is in every standard library. The program never sets a locale, so the
  // decimal point is '.'.
  const std::string text(digits);
  char* end = nullptr;
  errno = 0;
  const float number = valid ? std::strtof(text.c_str(), &end) : 0;
  // Testing valid first matters, as end is still null when strtof was not called. The end test
  // refuses 1.2.3, where strtof stops at the second point, and a lone minus, where it converts
  // nothing.
  if (!valid || errno == ERANGE || end != text.c_str() + text.size()) {
    throw WorldDataError("value " + std::to_string(values_read_) +
                         " is not a number: " + value.text);
  }
  return number;
}

}  // namespace marrowen
