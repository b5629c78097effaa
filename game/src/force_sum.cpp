// The force sum at a point, for the player and for the step's fallback, and the same sum for
// many points at once with vector instructions: SSE2, which every x86-64 processor has, or AVX
// where the processor and the system support it. Reads the force lists; owns nothing.
#include <cpuid.h>

#include "state.h"

namespace game {
namespace {

namespace sse2 {
#define LANES 4
#define SQRT __builtin_ia32_sqrtps
#include "force_sum.inc"
#undef SQRT
#undef LANES
}  // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif
namespace avx {
#define LANES 8
#define SQRT __builtin_ia32_sqrtps256
#include "force_sum.inc"
#undef SQRT
#undef LANES
}  // namespace avx
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

__attribute__((target("avx"))) void SumBlockAvx(const PackedForce* forces, int32_t count,
                                                const float* x, const float* y, float* ax,
                                                float* ay, int32_t n) {
  avx::SumBlock(forces, count, x, y, ax, ay, n);
}

}  // namespace

bool AvxUsable() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool avx = (ecx & bit_AVX) != 0;
  const bool osSaves = (ecx & bit_OSXSAVE) != 0;
  if (!avx || !osSaves) return false;
  // The system must save the vector registers' upper halves (XCR0 bits 1 and 2).
  unsigned lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 0x6u) == 0x6u;
}

Acceleration SumForces(const ForceLists& forces, float x, float y, float divisor) {
  float ax = 0.0f;
  float ay = 0.0f;
  for (const ForceNode* f = forces.active; f; f = f->next) {
    if (f->kind == ForceConstant) {
      ax += f->x;
      ay += f->y;
    } else if (f->kind == ForcePoint) {
      const float dx = x - f->x;
      const float dy = y - f->y;
      float d2 = dx * dx + dy * dy;
      // Closer than 3 cells (or at a NaN distance) the squared distance counts as 9.
      if (!(d2 >= 9.0f)) d2 = 9.0f;
      const float r = std::sqrt(d2);
      const float m = f->strength / d2 / divisor;
      ax -= (dx / r) * m;
      ay -= (dy / r) * m;
    }
  }
  return {ax, ay};
}

void SumForcesBlock(const ForceLists& forces, bool avx, const float* x, const float* y, float* ax,
                    float* ay, int32_t n) {
  if (!forces.packedValid) {
    for (int32_t i = 0; i < n; ++i) {
      const Acceleration a = SumForces(forces, x[i], y[i], 1.0f);
      ax[i] = a.x;
      ay[i] = a.y;
    }
  } else if (avx) {
    SumBlockAvx(forces.packed, forces.packedCount, x, y, ax, ay, n);
  } else {
    sse2::SumBlock(forces.packed, forces.packedCount, x, y, ax, ay, n);
  }
}

}  // namespace game
