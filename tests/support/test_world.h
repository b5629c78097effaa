// The library's small worlds, for its tests and benchmarks: a World of their own with a terrain
// grid, a particle pool and a free-slot array to bind to it, and builders for records and
// workloads.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/game.h"
#include "platform/random.h"
#include "world.h"

namespace support {

inline constexpr uint32_t kRock = 0x00806040u;  // a solid cell with a clear spare byte
inline constexpr float kGravity = 0.27f;        // the game's gravity, cells a step per step

// Memory for a pool: a large one in pages of 2 MiB where the system allows it, as a program with
// a large pool would ask for (one page-table entry then covers 40,000 records).
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(size_t n) {
    constexpr size_t kPage = size_t{2} << 20;
    const size_t bytes = n * sizeof(T);
    void* p = bytes < kPage ? std::malloc(bytes)
                            : std::aligned_alloc(kPage, (bytes + kPage - 1) / kPage * kPage);
    if (!p) throw std::bad_alloc();
    if (bytes >= kPage) madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  bool operator==(const PoolAllocator&) const { return true; }
};

// A World with a grid of width x height cells (row by row, x fastest), a pool of its own and a
// free-slot array that holds every slot, bound by Bind(). Its pixel mode is 4-byte pixels.
struct TestWorld : game::World {
  TestWorld(int32_t width, int32_t height, int32_t capacity = 16,
            const game::WorldConfig& config = {});

  uint32_t& At(int32_t x, int32_t y) { return Cells[static_cast<size_t>(y) * Width + x]; }
  // Sets every cell with x0 <= x < x1 and y0 <= y < y1.
  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value);
  // Binds the grid, the pool and the free slots to the World.
  void Bind();
  uint8_t* Grid() { return reinterpret_cast<uint8_t*>(Cells.data()); }
  int32_t Capacity() const { return static_cast<int32_t>(Records.size()); }

  Particle& Record(uint32_t reference) { return Records[reference - 1]; }
  // The reference of the newest live particle. Valid while the last change of the pool was an
  // AddParticle or nothing has died since: the slot just popped sits below the stack's top.
  uint32_t NewestReference() const;

  int32_t Width;
  int32_t Height;
  std::vector<uint32_t> Cells;
  std::vector<Particle, PoolAllocator<Particle>> Records;
  std::vector<int32_t> FreeSlots;
};

Particle MakeParticle(float x, float y, float vx, float vy, float bounce = 1.0f,
                      float drag = 1.0f, int32_t explosive = 0, int32_t life = 100);
Force MakeForce(int16_t kind, float x, float y, float strength = 0.0f, int32_t life = -1);

// A bomb in a pocket of rock: clears cell (x, y) of the bound world, adds an explosive particle
// there moving by (vx, vy) into the rock around it and runs one step, in which it hits at once
// and blasts its crater.
void DropBomb(TestWorld& world, int32_t x, int32_t y, float vx = 1.0f, float vy = 0.0f);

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

// The constant gravity force, for ever.
void InsertGravity(game::World& world);
// Point forces that never expire, at random places of the grid, weak enough not to gather
// the particles.
void InsertPointForces(int32_t count, TestWorld& world, Rng& rng);

}  // namespace support
