// The random generator: PCG32 (O'Neill's permuted congruential generator, XSH RR output) with a
// fixed start state, so every run draws the same sequence. Never seeded by time.
#pragma once

#include <cstdint>

namespace platform {

class Pcg32 {
 public:
  Pcg32() = default;
  // A generator of its own sequence, for callers that need one apart (the sound's synthesis,
  // the tests' worlds).
  explicit Pcg32(uint64_t seed) : state_(seed * kMultiplier + kIncrement) {}

  uint32_t Next() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
    const uint32_t rotation = static_cast<uint32_t>(old >> 59U);
    return (xorShifted >> rotation) | (xorShifted << ((32U - rotation) & 31U));
  }

  // Uniform in [0, 1): the top 24 bits, exactly representable in a float.
  float NextFloat() { return static_cast<float>(Next() >> 8U) * (1.0f / 16777216.0f); }

 private:
  static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;  // any odd number
  uint64_t state_ = 0x853C49E6748FEA9BULL;
};

}  // namespace platform
