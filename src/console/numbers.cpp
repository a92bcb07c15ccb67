#include "console/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace marrowen {

size_t format_number_generally(char (&buffer)[kNumberTextSize], double x, int digits) {
  buffer[0] = x < 0 ? '-' : ' ';
  const double magnitude = std::fabs(x);
  char* const digits_at = buffer + 1;
  constexpr size_t kRoom = kNumberTextSize - 1;
  int length = 0;
  if (magnitude >= 1e15 || (magnitude != 0 && magnitude < 1e-4)) {
    length = std::snprintf(digits_at, kRoom, "%.*G", digits, magnitude);
  } else if (magnitude >= std::pow(10.0, digits)) {
    // Whole numbers beyond the significant digits are shown without an exponent; the game never
    // reaches them, but a high-score file may hold anything.
    length = std::snprintf(digits_at, kRoom, "%.0f", magnitude);
  } else {
    length = std::snprintf(digits_at, kRoom, "%.*g", digits, magnitude);
  }
  return 1 + std::min(static_cast<size_t>(std::max(length, 0)), kRoom - 1);
}

size_t format_number(char (&buffer)[kNumberTextSize], double x, int digits) {
  // Below 1e15 a whole number is shown with all its digits whatever `digits` says (as %g within
  // the significant digits, as %.0f beyond them), so the integer conversion gives the same text.
  // The range test also sends NaN the general way.
  if (x > -1e15 && x < 1e15) {
    const auto whole = static_cast<long long>(x);  // towards zero: exact for a whole number
    if (static_cast<double>(whole) == x) {
      buffer[0] = x < 0 ? '-' : ' ';
      const auto magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
      const auto result = std::to_chars(buffer + 1, buffer + kNumberTextSize, magnitude);
      return static_cast<size_t>(result.ptr - buffer);
    }
  }
  return format_number_generally(buffer, x, digits);
}

std::string number_text(double x, int digits) {
  char buffer[kNumberTextSize];
  return std::string(buffer, format_number(buffer, x, digits));
}

namespace {

// A whole number of up to this many digits is exact as a double.
constexpr size_t kExactDigits = 15;

// The value of a text of at most kExactDigits digits: worked out as an integer, which is exact,
// so that it is the double the C library would round the text to.
double whole_number_value(std::string_view digits) {
  unsigned long long value = 0;
  for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return static_cast<double>(value);
}

}  // namespace

double leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The digits and the one decimal point, up to the first character that cannot continue them.
  const size_t start = i;
  bool seen_point = false;
  bool seen_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit) return 0;
  const std::string_view number = text.substr(start, i - start);
  const double value = seen_point || number.size() > kExactDigits
                           ? std::strtod(std::string(number).c_str(), nullptr)
                           : whole_number_value(number);
  return negative ? -value : value;
}

double number_argument(std::string_view line, size_t k) {
  if (line.size() > k) line.remove_prefix(line.size() - k);
  return leading_number(line);
}

}  // namespace marrowen
