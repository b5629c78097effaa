// One frame of player movement under gravity: falling through open space, walking on a floor,
// and climbing a two-row step. Every call starts from the same state, so each does the same work.
#include <benchmark/benchmark.h>

#include <chrono>

#include "timing.h"
#include "test_world.h"

namespace {

using support::TestWorld;

enum class Move { FreeFall, Walk, Climb };

constexpr int32_t kFloorRow = 500;

void BM_MovePlayer(benchmark::State& state, Move move) {
  TestWorld world(1280, 960, 2);
  if (move != Move::FreeFall) world.Fill(0, kFloorRow, 1280, 960, support::kRock);
  if (move == Move::Climb) world.Fill(644, kFloorRow - 2, 1280, kFloorRow, support::kRock);
  world.Bind();
  support::InsertGravity(world);
  world.AdvancePState();  // makes gravity active

  // A 6 x 10 box; on the floor its bottom row is the one just above kFloorRow.
  PlayerState start{640.5f, kFloorRow - 5.0f, 3.0f, 0.0f, 3.0f, 5.0f};
  if (move == Move::FreeFall) start = PlayerState{640.5f, 300.5f, 0.5f, 6.0f, 3.0f, 5.0f};
  constexpr int32_t kCallsPerTiming = 1000;
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    for (int32_t call = 0; call < kCallsPerTiming; ++call) {
      PlayerState player = start;
      world.MovePlayer(world.Grid(), player, world.Width);
      benchmark::DoNotOptimize(player);
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    seconds += elapsed;
    state.SetIterationTime(elapsed);
  }
  bench::SetNanosPer(state, "ns/call", seconds,
                     static_cast<double>(kCallsPerTiming) * state.iterations());
}

// Timed in batches of 1000 calls: the time column in microseconds reads as nanoseconds a call.
void InBatches(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_MovePlayer, free_fall, Move::FreeFall)->Apply(InBatches);
BENCHMARK_CAPTURE(BM_MovePlayer, walk_on_floor, Move::Walk)->Apply(InBatches);
BENCHMARK_CAPTURE(BM_MovePlayer, climb_step, Move::Climb)->Apply(InBatches);

}  // namespace
