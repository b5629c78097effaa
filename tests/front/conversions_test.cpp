// The program's float-to-integer conversions: nearest, halves to even, overflow error 6.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "conversions.h"

namespace skarrow {
namespace {

// Checks the rounding and narrowing conversions against tables that pair an input with its
// expected integer, or with nullopt where the conversion must throw the overflow error. Each test
// hands its conversion and table to one shared helper, whose non-fatal checks let the remaining
// rows run after a mismatch.
template <typename Convert>
void ExpectConversions(Convert convert,
                       const std::vector<std::pair<double, std::optional<int64_t>>>& cases) {
  for (const auto& [value, expected] : cases) {
    // Seventeen significant digits tell any two doubles apart, so a failure names the exact input.
    SCOPED_TRACE(::testing::Message() << std::setprecision(17) << value);
    if (expected) {
      EXPECT_EQ(convert(value), *expected);
    } else {
      try {
        convert(value);
        ADD_FAILURE() << "no overflow";
      } catch (const platform::RuntimeError& error) {
        // An exception of another type is not caught here and ends the whole table.
        EXPECT_EQ(error.Number(), platform::error::kOverflow);
        EXPECT_EQ(error.Description(), "Overflow");
      }
    }
  }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(Conversions, Round32) {
  // Range applies to the rounded value: 2147483647.5 ties to the even 2147483648 and overflows,
  // while -2147483648.5 ties to -2147483648 and still fits.
  ExpectConversions(round32, {{0.5, 0},
                              {1.5, 2},
                              {2.5, 2},
                              {-0.5, 0},
                              {-1.5, -2},
                              {97.5, 98},
                              {98.5, 98},
                              {2.4999999, 2},
                              {2147483647.4, 2147483647},
                              {2147483647.5, std::nullopt},
                              {-2147483648.5, -2147483648},
                              {-2147483649.0, std::nullopt},
                              {kNaN, std::nullopt},
                              {kInfinity, std::nullopt}});
}

TEST(Conversions, Round16) {
  ExpectConversions(round16, {{3.5, 4},
                              {4.5, 4},
                              {32767.4, 32767},
                              {32767.5, std::nullopt},
                              {-32768.5, -32768},
                              {-32769.0, std::nullopt},
                              {-kInfinity, std::nullopt}});
}

TEST(Conversions, NarrowingIntegers) {
  // The cast to int64_t truncates, so this table must hold whole, finite numbers; 32768 arrives
  // exact and only the narrowing can reject it.
  ExpectConversions(
      [](double v) { return checked16(static_cast<int64_t>(v)); },
      {{32767, 32767}, {32768, std::nullopt}, {-32768, -32768}, {-32769, std::nullopt}});
  ExpectConversions([](double v) { return checked32(static_cast<int64_t>(v)); },
                    {{2147483647.0, 2147483647}, {2147483648.0, std::nullopt}});
}

}  // namespace
}  // namespace skarrow
