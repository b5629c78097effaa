// The pixel transfers: the whole-terrain and marker-box copies, the particle drawing and the
// crater updates, each beside memcpy or a plain store loop over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "timing.h"
#include "test_world.h"

namespace {

using bench::FloorComparison;
using support::Rng;
using support::TestWorld;

constexpr int16_t kTerrainWidth = 1280;
constexpr int16_t kTerrainHeight = 960;
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kCallsPerTiming = 1000;  // small copies are timed in batches

std::vector<uint32_t> Screen() { return std::vector<uint32_t>(kScreenWidth * kScreenHeight); }
std::vector<uint32_t> TerrainSurface() {
  return std::vector<uint32_t>(static_cast<size_t>(kTerrainWidth) * kTerrainHeight);
}

// A terrain of random colours, solid and empty cells mixed.
struct PaintedWorld : TestWorld {
  PaintedWorld() : TestWorld(kTerrainWidth, kTerrainHeight, 2) {
    Rng rng(11);
    for (int32_t y = 0; y < kTerrainHeight; ++y) {
      for (int32_t x = 0; x < kTerrainWidth; ++x) At(x, y) = rng.Next() & 0x00FFFFFFu;
    }
    Bind();
  }
};

void BM_BltMe_WholeTerrain(benchmark::State& state) {
  PaintedWorld world;
  std::vector<uint32_t> surface = TerrainSurface();
  const size_t bytes = surface.size() * sizeof(uint32_t);
  FloorComparison comparison;
  for (auto _ : state) {
    comparison.TimeWork(state, [&] {
      world.BltMe(surface.data(), world.Cells.data(), kTerrainWidth, kTerrainHeight, 0, 0,
                  kTerrainWidth, 0, 0, kTerrainWidth);
      benchmark::ClobberMemory();
    });
    comparison.TimeFloor([&] {
      std::memcpy(surface.data(), world.Cells.data(), bytes);
      benchmark::ClobberMemory();
    });
  }
  comparison.Report(state, "pixel", static_cast<double>(surface.size()) * state.iterations());
}
BENCHMARK(BM_BltMe_WholeTerrain)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The marker box: 10 x 10 cells from the grid's corner into a screen-wide sprite surface.
void BM_BltMe_Box(benchmark::State& state) {
  PaintedWorld world;
  std::vector<uint32_t> sprite = Screen();
  FloorComparison comparison;
  for (auto _ : state) {
    comparison.TimeWork(state, [&] {
      for (int32_t call = 0; call < kCallsPerTiming; ++call) {
        world.BltMe(sprite.data(), world.Cells.data(), 10, 10, 0, 0, kScreenWidth, 0, 0,
                    kTerrainWidth);
        benchmark::ClobberMemory();
      }
    });
    comparison.TimeFloor([&] {
      for (int32_t call = 0; call < kCallsPerTiming; ++call) {
        for (int32_t row = 0; row < 10; ++row) {
          std::memcpy(sprite.data() + row * kScreenWidth, world.Cells.data() + row * kTerrainWidth,
                      10 * sizeof(uint32_t));
        }
        benchmark::ClobberMemory();
      }
    });
  }
  comparison.Report(state, "pixel", 100.0 * kCallsPerTiming * state.iterations());
}
BENCHMARK(BM_BltMe_Box)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 2,999 particles scattered over a 640 x 480 view of the terrain. The floor walks the same
// list and stores the same pixels without the range test.
void BM_RenderParticles(benchmark::State& state) {
  constexpr int32_t kLeft = 100;
  constexpr int32_t kTop = 100;
  TestWorld world(kTerrainWidth, kTerrainHeight, 3000);
  world.Bind();
  Rng rng(5);
  for (int32_t i = 0; i < 2999; ++i) {
    Particle particle{};
    particle.X = rng.Uniform(kLeft, kLeft + kScreenWidth);
    particle.Y = rng.Uniform(kTop, kTop + kScreenHeight);
    particle.Life = 1000;
    world.AddParticle(particle);
  }
  std::vector<uint32_t> backBuffer = Screen();
  FloorComparison comparison;
  for (auto _ : state) {
    comparison.TimeWork(state, [&] {
      world.RenderParticles(backBuffer.data(), kScreenWidth, kScreenHeight, kLeft, kTop,
                            kScreenWidth);
      benchmark::ClobberMemory();
    });
    comparison.TimeFloor([&] {
      for (uint32_t reference = world.NewestReference(); reference != 0;) {
        const Particle& particle = world.Record(reference);
        const int32_t x = static_cast<int32_t>(particle.X) - kLeft;
        const int32_t y = static_cast<int32_t>(particle.Y) - kTop;
        backBuffer[static_cast<size_t>(y) * kScreenWidth + x] = 0x00FFFFFFu;
        reference = particle.Prev;
      }
      benchmark::ClobberMemory();
    });
  }
  comparison.Report(state, "particle", 2999.0 * state.iterations());
}
BENCHMARK(BM_RenderParticles)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Queues a given number of 3 x 3 crater rectangles the way the game does: explosive particles,
// each one cell above a solid row and falling one cell a step, hit in one step. The craters
// lie 3 columns and 4 rows apart so that none digs away another's ground.
class CraterQueue {
 public:
  explicit CraterQueue(int32_t craters) : world_(kTerrainWidth, kTerrainHeight, craters + 1) {
    constexpr int32_t kPerLine = (kTerrainWidth - 2) / 3;
    for (int32_t i = 0; i < craters; ++i) {
      const int32_t x = 1 + 3 * (i % kPerLine);
      const int32_t y = 2 + 4 * (i / kPerLine);
      cells_.push_back({x, y});
      rects_.push_back({x - 1, y - 1, 3, 3});
    }
    world_.Bind();
    Mend();
  }

  // Untimed: releases the previous round's impact forces, then queues the craters anew.
  void Queue() {
    world_.AdvancePState();  // the pool is empty: this only makes the pending impact forces active
    world_.ClearForcesList();
    for (const Cell& cell : cells_) {
      Particle particle{};
      particle.X = static_cast<float>(cell.x);
      particle.Y = static_cast<float>(cell.y);
      particle.VY = 1.0f;
      particle.Drag = 1.0f;
      particle.Explosive = 1;
      particle.Life = 400;
      world_.AddParticle(particle);
    }
    world_.AdvancePState();
    Mend();
  }

  // Copies the queued craters into the terrain-sized surface.
  void Flush(uint32_t* surface) { world_.DoBufferUpdate(surface); }
  const std::vector<UpdateRect>& Rects() const { return rects_; }
  const uint32_t* Grid() const { return world_.Cells.data(); }

 private:
  struct Cell {
    int32_t x;
    int32_t y;
  };

  void Mend() {
    for (const Cell& cell : cells_) world_.At(cell.x, cell.y + 1) = support::kRock;
  }

  TestWorld world_;
  std::vector<Cell> cells_;
  std::vector<UpdateRect> rects_;
};

void BM_DoBufferUpdate(benchmark::State& state) {
  CraterQueue queue(static_cast<int32_t>(state.range(0)));
  std::vector<uint32_t> surface = TerrainSurface();
  FloorComparison comparison;
  for (auto _ : state) {
    queue.Queue();
    comparison.TimeWork(state, [&] {
      queue.Flush(surface.data());
      benchmark::ClobberMemory();
    });
    comparison.TimeFloor([&] {
      for (const UpdateRect& rect : queue.Rects()) {
        for (int32_t row = 0; row < rect.Height; ++row) {
          const size_t offset = static_cast<size_t>(rect.Y + row) * kTerrainWidth + rect.X;
          std::memcpy(surface.data() + offset, queue.Grid() + offset,
                      static_cast<size_t>(rect.Width) * sizeof(uint32_t));
        }
      }
      benchmark::ClobberMemory();
    });
  }
  comparison.Report(state, "crater", static_cast<double>(state.range(0)) * state.iterations());
}
BENCHMARK(BM_DoBufferUpdate)
    ->ArgName("craters")
    ->Arg(1)
    ->Arg(100)
    ->Arg(10000)
    ->UseManualTime()
    ->MinTime(0.02)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
