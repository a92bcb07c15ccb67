#include "console/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace marrowen {

double integer_part(double x) { return std::floor(x); }

long long to_index(double x) {
  constexpr double kLimit = 1e15;
  if (!(x > -kLimit && x < kLimit)) return static_cast<long long>(kLimit);
  // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
  return static_cast<long long>(std::nearbyint(x));
}

std::string number_text(double x, int digits) {
  std::string text = x < 0 ? "-" : " ";
  const double magnitude = std::fabs(x);
  char buffer[64];
  if (magnitude >= 1e15 || (magnitude != 0 && magnitude < 1e-4)) {
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, magnitude);
  } else if (magnitude >= std::pow(10.0, digits)) {
    // Whole numbers beyond the significant digits are shown without an exponent; the game never
    // reaches them, but a high-score file may hold anything.
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, magnitude);
  }
  text += buffer;
  return text;
}

double leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Collect the digits and the one decimal point, then let the C library round the decimal text
  // to the nearest double.
  std::string digits;
  bool seen_point = false;
  bool seen_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      digits += c;
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit) return 0;
  const double value = std::strtod(digits.c_str(), nullptr);
  return negative ? -value : value;
}

double number_argument(std::string_view line, size_t k) {
  if (line.size() > k) line.remove_prefix(line.size() - k);
  return leading_number(line);
}

}  // namespace marrowen
