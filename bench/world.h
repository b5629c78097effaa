// A benchmark's world: the terrain grid, particle pool and free-slot array that a benchmark owns
// and binds to the library, and the helpers that build its workloads.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "platform/random.h"
#include "timing.h"

namespace bench {

inline constexpr uint32_t kRock = 0x00806040;  // any colour with a non-zero byte is solid
inline constexpr float kGravity = 0.27f;

// The program's PCG32 generator with a seed of its own, so every run builds the same workload.
class Rng {
 public:
  explicit Rng(uint64_t seed) : pcg_(seed) {}
  uint32_t Next() { return pcg_.Next(); }
  float Uniform() { return pcg_.NextFloat(); }
  float Uniform(float low, float high) { return low + (high - low) * Uniform(); }
  int32_t Int(int32_t low, int32_t high) {  // in [low, high)
    return low + static_cast<int32_t>(Next() % static_cast<uint32_t>(high - low));
  }

 private:
  platform::Pcg32 pcg_;
};

class World {
 public:
  World(int16_t width, int16_t height, int32_t capacity);

  // Binds the grid, pool and slots to the library and leaves it with an empty pool, no force,
  // no queued rectangle and 4-byte pixels, whatever an earlier benchmark left behind.
  void Bind();

  int32_t Width() const { return size_.Width; }
  int32_t Height() const { return size_.Height; }
  int32_t Capacity() const { return static_cast<int32_t>(pool_.size()); }
  uint32_t* Grid() { return grid_.data(); }
  const uint32_t* Grid() const { return grid_.data(); }
  uint32_t& Cell(int32_t x, int32_t y) { return grid_[static_cast<size_t>(y) * Width() + x]; }
  // Fills the cells x0 <= x < x1, y0 <= y < y1.
  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value);

  Particle& Record(uint32_t reference) { return pool_[reference - 1]; }
  // The reference of the newest live particle. Valid while the last change of the pool was an
  // AddParticle or nothing has died since: the slot just popped sits below the stack's top.
  uint32_t NewestReference() const;

 private:
  TerrainSize size_;
  std::vector<uint32_t> grid_;
  std::vector<Particle> pool_;
  std::vector<int32_t> freeSlots_;
};

void InsertGravity();
// Point forces that never expire, at random places of the grid, weak enough not to gather
// the particles.
void InsertPointForces(int32_t count, const World& world, Rng& rng);

}  // namespace bench
