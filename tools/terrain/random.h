// Deterministic randomness for the terrain generator: hashed streams and hashed lattice
// noise. Only +, -, *, / and floor are used, so every build yields the same bits.
#pragma once

#include <cmath>
#include <cstdint>

namespace terrain {

// A well-mixed 32-bit hash of one or two integers (low-bias integer hash).
inline uint32_t Hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

inline uint32_t Hash32(int32_t x, int32_t y, uint32_t seed) {
  return Hash32(static_cast<uint32_t>(x) ^ Hash32(static_cast<uint32_t>(y) ^ Hash32(seed)));
}

// A fixed-seed stream of uniform numbers: the hashes of its seed and a counter.
class HashStream {
 public:
  explicit HashStream(uint32_t seed) : seed_(seed) {}

  // Uniform in [lo, hi), from the top 24 bits of one hash.
  float Uniform(float lo, float hi) {
    const float unit = static_cast<float>(Hash32(count_++, 0, seed_) >> 8) / 16777216.0f;
    return lo + (hi - lo) * unit;
  }

 private:
  uint32_t seed_;
  int32_t count_ = 0;
};

// The hash of a lattice point as a value in [-1, 1).
inline float LatticeValue(int32_t x, int32_t y, uint32_t seed) {
  return static_cast<float>(Hash32(x, y, seed) >> 8) / 8388608.0f - 1.0f;
}

inline float Smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Smooth value noise in [-1, 1) along x, with features about `wavelength` cells apart.
inline float ValueNoise1(float x, float wavelength, uint32_t seed) {
  const float t = x / wavelength;
  const float cell = std::floor(t);
  const auto i = static_cast<int32_t>(cell);
  const float s = Smoothstep(t - cell);
  return Lerp(LatticeValue(i, 0, seed), LatticeValue(i + 1, 0, seed), s);
}

// Smooth value noise in [-1, 1) over the plane.
inline float ValueNoise2(float x, float y, float wavelength, uint32_t seed) {
  const float tx = x / wavelength;
  const float ty = y / wavelength;
  const float cellX = std::floor(tx);
  const float cellY = std::floor(ty);
  const auto i = static_cast<int32_t>(cellX);
  const auto j = static_cast<int32_t>(cellY);
  const float sx = Smoothstep(tx - cellX);
  const float sy = Smoothstep(ty - cellY);
  const float top = Lerp(LatticeValue(i, j, seed), LatticeValue(i + 1, j, seed), sx);
  const float bottom = Lerp(LatticeValue(i, j + 1, seed), LatticeValue(i + 1, j + 1, seed), sx);
  return Lerp(top, bottom, sy);
}

// Value noise in [-1, 1) with the grid's straight edges blurred: the mean of two layers,
// the second rotated by about 37 degrees and finer.
inline float BlendedNoise2(float x, float y, float wavelength, uint32_t seed) {
  const float u = 0.8f * x - 0.6f * y;
  const float v = 0.6f * x + 0.8f * y;
  return 0.5f * (ValueNoise2(x, y, wavelength, seed) +
                 ValueNoise2(u, v, 0.7f * wavelength, seed + 0x9e3779b9U));
}

}  // namespace terrain
