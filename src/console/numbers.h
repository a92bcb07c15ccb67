// The game's two whole-number conversions and its number texts. They are kept apart on purpose:
// the integer part (towards minus infinity) serves random draws and scores, the nearest whole
// number (halves to even) serves table indexes and counts.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace marrowen {

// Rounded down, towards minus infinity: -2.5 gives -3.
inline double integer_part(double x) { return std::floor(x); }

// Nearest whole number, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4. Values too large
// for an index (and NaN) come out as a number far outside every table.
inline long long to_index(double x) {
  constexpr double kLimit = 1e15;
  if (!(x > -kLimit && x < kLimit)) return static_cast<long long>(kLimit);
#if FLT_EVAL_METHOD == 0
  // Adding 1.5 * 2^52 leaves no bit for a fraction, so the sum is rounded to a whole number the
  // way the floating-point unit rounds, to nearest with halves to even, and taking it away again
  // is exact while |x| < 2^51. A call of nearbyint costs more than the rest of a table look-up.
  constexpr double kShift = 6755399441055744.0;
  return static_cast<long long>((x + kShift) - kShift);
#else
  return static_cast<long long>(std::nearbyint(x));
#endif
}

// The sign position (a blank, or "-") followed by the digits, with up to `digits` significant
// digits and no trailing zeros after the decimal point: 4 gives " 4", -4 gives "-4".
std::string number_text(double x, int digits = 7);

// Room for the number text of up to 40 significant digits, the sign and an exponent.
inline constexpr size_t kNumberTextSize = 64;

// number_text() into `buffer`, returning its length, which leaves room for one more character.
// Whole numbers, the common case (the prompt, the status, the points), are converted as integers;
// fractions and exponents go the general way.
size_t format_number(char (&buffer)[kNumberTextSize], double x, int digits = 7);

// The general way alone, through the C library's formatting for every value: what the whole
// number shortcut of format_number() must agree with.
size_t format_number_generally(char (&buffer)[kNumberTextSize], double x, int digits);

// value + amount worked out in double and stored as the game stores every number, as a float.
inline float stored_sum(float value, double amount) {
  return static_cast<float>(static_cast<double>(value) + amount);
}

// Reads a number from the start of `text` the way the command words take their arguments:
// leading blanks and tabs skipped, then an optional sign, digits and one decimal point, up to
// the first character that cannot continue it. No number gives 0.
double leading_number(std::string_view text);

// The number argument of a command: leading_number() of the last `k` characters of the line
// (the whole line when it is shorter). KILL 9 gives 9, DROP 123 gives 23, KILL9 gives 0.
double number_argument(std::string_view line, size_t k = 2);

}  // namespace marrowen
