// Conversions: rounding in the default mode, which takes halves to the even neighbour.
#include "conversions.h"

#include <cmath>
#include <limits>

namespace skarrow {

// Turns doubles and 64-bit integers into 16- or 32-bit integers through two templates that check
// the range before the cast and throw the error built here if the value does not fit.
platform::RuntimeError OverflowError() {
  return platform::RuntimeError(platform::error::kOverflow, "Overflow");
}

namespace {

template <typename Integer>
Integer RoundChecked(double value) {
  const double rounded = std::nearbyint(value);
  // The range is tested after rounding: for 16 bits, -32768.5 becomes -32768 and passes, while
  // 32767.5 becomes 32768 and throws. The negated test also catches NaN, whose comparisons are
  // false.
  if (!(rounded >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Integer>::max()))) {
    throw OverflowError();  // also NaN
  }
  return static_cast<Integer>(rounded);
}

template <typename Integer>
Integer NarrowChecked(int64_t value) {
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max()) {
    throw OverflowError();
  }
  return static_cast<Integer>(value);
}

}  // namespace

int16_t round16(double value) { return RoundChecked<int16_t>(value); }
int32_t round32(double value) { return RoundChecked<int32_t>(value); }
int16_t checked16(int64_t value) { return NarrowChecked<int16_t>(value); }
int32_t checked32(int64_t value) { return NarrowChecked<int32_t>(value); }

float DegreesToRadians(double degrees) {
  // Computed in double, so only the final cast rounds to float.
  return static_cast<float>((degrees * 3.14159265) / 180.0);
}

}  // namespace skarrow
