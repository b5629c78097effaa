// A benchmark's world: the terrain grid, particle pool and free-slot array that a benchmark owns
// and binds to the library, plus the helpers that build workloads and time work against a floor.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "game/game.h"

namespace bench {

inline constexpr uint32_t kRock = 0x00806040;  // any colour with a non-zero byte is solid
inline constexpr float kGravity = 0.27f;

// A small PCG32 generator, so every run builds the same workload.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  uint32_t Next();
  float Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  float Uniform(float low, float high) { return low + (high - low) * Uniform(); }
  int32_t Int(int32_t low, int32_t high) {  // in [low, high)
    return low + static_cast<int32_t>(Next() % static_cast<uint32_t>(high - low));
  }

 private:
  uint64_t state_;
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

// Times the measured work and its floor side by side in every iteration of a manual-time
// benchmark, and reports both per item with their ratio.
class FloorComparison {
 public:
  using Clock = std::chrono::steady_clock;

  template <class Work>
  void TimeWork(benchmark::State& state, Work&& work) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    workSeconds_ += seconds;
    state.SetIterationTime(seconds);
  }

  template <class Floor>
  void TimeFloor(Floor&& floor) {
    const auto start = Clock::now();
    floor();
    floorSeconds_ += std::chrono::duration<double>(Clock::now() - start).count();
  }

  // Sets "ns/<item>", "floor ns/<item>" and "ratio"; items are counted over all iterations,
  // separately for the work and the floor when they differ.
  void Report(benchmark::State& state, const char* item, double workItems, double floorItems) const;
  void Report(benchmark::State& state, const char* item, double items) const {
    Report(state, item, items, items);
  }
  double WorkSeconds() const { return workSeconds_; }
  double FloorSeconds() const { return floorSeconds_; }

 private:
  double workSeconds_ = 0;
  double floorSeconds_ = 0;
};

// Nanoseconds per item as a plain counter, so that medians over repetitions stay per item.
void SetNanosPer(benchmark::State& state, const char* name, double seconds, double items);

}  // namespace bench
