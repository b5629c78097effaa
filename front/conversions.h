// Conversions: the program's float-to-integer and narrowing conversions, all checked.
#pragma once

#include <cstdint>

#include "platform/runtime_error.h"

namespace skarrow {

// Float-to-integer conversions: nearest, halves to even, error 6 when the result does not fit.
int16_t round16(double value);
int32_t round32(double value);
// Integer results that must fit a narrower type: error 6 otherwise.
int16_t checked16(int64_t value);
int32_t checked32(int64_t value);
// Degrees to radians with the program's own value of pi, rounded to a 32-bit float.
float DegreesToRadians(double degrees);

platform::RuntimeError OverflowError();

}  // namespace skarrow
