// The particle step in steady states (free flight, a closed box, explosive shots cratering the
// ground, and a pool filled once in the pool's order or a random one), over pool sizes, force
// counts and thread counts, each beside a floor loop that walks the same cells in memory order
// and, on many threads, beside a copy of the records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "crew.h"
#include "floor_walk.h"
#include "timing.h"
#include "test_world.h"

namespace {

using bench::FloorComparison;
using support::Rng;
using support::TestWorld;

enum class Scene { FreeFlight, ClosedBox, Craters, Bouncing };
enum class ListOrder { Pool, Random };

constexpr int32_t kGroundTop = 600;       // first solid row of the cratering scene
constexpr int64_t kGroundRestoreEvery = 64;  // steps between restorations of the dug ground
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

// Where each scene launches its particles (all at 6.5 to 7.5 cells a step) and how they live.
struct Emitter {
  float left, right, top, bottom;
  float fromDegrees, toDegrees;  // 0 is +x, 90 is down
  float bounce;
  int32_t explosive;
  int32_t shortestLife, longestLife;
};
constexpr Emitter kEmitters[] = {  // in the order of Scene
    {320, 960, 240, 720, 0, 360, 0.5f, 0, 10, 30},   // free flight in the middle of an open grid
    {4, 124, 4, 124, 0, 360, 0.9f, 0, 100, 200},     // bouncing inside the box's walls
    {200, 1080, kGroundTop - 80, kGroundTop - 20, -170, -10, 0.2f, 1, 400, 400},  // shots
    // for ever inside the walls of a 1280 x 960 grid: the pool is filled once and never churns
    {4, 1276, 4, 956, 0, 360, 1.0f, 0, INT32_MAX - 1, INT32_MAX - 1},
};

// A grid for the scene: a 128 x 128 box for the closed box, 1280 x 960 for the others.
int32_t GridSide(Scene scene, int32_t side) { return scene == Scene::ClosedBox ? 128 : side; }

// The scene's solid cells: walls for the closed box and the bouncing pool, ground to crater.
void Shape(TestWorld& world, Scene scene) {
  if (scene == Scene::ClosedBox || scene == Scene::Bouncing) {
    world.Fill(0, 0, world.Width, world.Height, support::kRock);
    world.Fill(2, 2, world.Width - 2, world.Height - 2, 0);
  } else if (scene == Scene::Craters) {
    world.Fill(0, kGroundTop, world.Width, world.Height, support::kRock);
  }
}

// The step on `threads` threads, 0 for every core the process may run on.
game::WorldConfig StepThreads(int32_t threads) {
  game::WorldConfig config;
  config.threads = threads;
  return config;
}

// One scene's world, its emitter, and the upkeep that keeps it in a steady state.
class StepWorkload {
 public:
  StepWorkload(Scene scene, int32_t capacity, int32_t pointForces, ListOrder order,
               int32_t threads)
      : scene_(scene),
        world_(GridSide(scene, 1280), GridSide(scene, 960), capacity, StepThreads(threads)),
        rng_(7) {
    Shape(world_, scene);
    pristine_ = world_.Cells;
    // A shuffled free stack hands out the slots in a random order of memory.
    if (order == ListOrder::Random) {
      for (int32_t i = world_.Capacity() - 1; i > 0; --i)
        std::swap(world_.FreeSlots[i], world_.FreeSlots[rng_.Int(0, i + 1)]);
    }
    world_.Bind();
    support::InsertGravity(world_);
    support::InsertPointForces(pointForces, world_, rng_);
    Refill();
    const int32_t warmUpSteps =
        scene == Scene::Bouncing ? 2 : (scene == Scene::FreeFlight ? 40 : 250);
    for (int32_t step = 0; step < warmUpSteps; ++step) {
      world_.AdvancePState();
      Upkeep();
    }
  }

  int32_t Step() { return world_.AdvancePState(); }
  int32_t Live() const { return world_.ReturnParticlesUsed(); }
  int32_t Forces() const { return world_.ReturnForcesUsed(); }

  // What the game does between two steps, untimed: the emitter replaces the particles that
  // died, the crater rectangles are dropped, and the ground is mended now and then so that
  // the shots always have ground to dig.
  void Upkeep() {
    world_.ClearBufferUpdate();
    if (scene_ == Scene::Craters && ++steps_ % kGroundRestoreEvery == 0) RestoreGround();
    Refill();
  }

  // Which records the floor walks: the live ones, found untimed before each floor.
  void MarkLive() {
    live_.assign(world_.Records.size(), true);
    for (int32_t i = world_.ReturnParticlesUsed(); i < world_.Capacity(); ++i)
      live_[world_.FreeSlots[i]] = false;
  }

  // The floor: for every live particle in the order of memory, a plain line walk from its cell
  // to the cell that its velocity under gravity leads to, reading each cell and stopping where
  // the step's trace stops (the first solid cell or the grid's edge). It writes the count into
  // the record's reserved word, which nothing reads. Part `index` of `parts` walks its share of
  // the records. Returns the cells read.
  int64_t WalkFloor(int32_t index = 0, int32_t parts = 1) {
    int64_t cells = 0;
    Particle* records = world_.Records.data();
    const bench::Share share = bench::ShareOf(world_.Capacity(), index, parts);
    for (int64_t slot = share.begin; slot < share.end; ++slot) {
      if (!live_[slot]) continue;
      Particle& particle = records[slot];
      const int32_t x = static_cast<int32_t>(particle.X);
      const int32_t y = static_cast<int32_t>(particle.Y);
      const int32_t tx = static_cast<int32_t>(std::lrint(particle.X + particle.VX));
      const int32_t ty =
          static_cast<int32_t>(std::lrint(particle.Y + (particle.VY + support::kGravity)));
      const int32_t visited =
          bench::WalkLine(world_.Cells.data(), world_.Width, world_.Height, x, y, tx, ty);
      particle.Reserved2 = static_cast<uint32_t>(visited);
      cells += visited;
    }
    return cells;
  }

  // The records' bytes, for the copy that stands for the least memory traffic of a step.
  const void* RecordBytes() { return world_.Records.data(); }
  size_t RecordSize() const { return static_cast<size_t>(world_.Capacity()) * sizeof(Particle); }

 private:
  void RestoreGround() {
    const size_t first = static_cast<size_t>(kGroundTop) * world_.Width;
    std::memcpy(world_.Cells.data() + first, pristine_.data() + first,
                (pristine_.size() - first) * sizeof(uint32_t));
  }

  void Refill() {
    const int32_t full = world_.Capacity() - 1;
    for (int32_t live = world_.ReturnParticlesUsed(); live < full; ++live) {
      const Particle particle = Spawn();
      world_.AddParticle(particle);
    }
  }

  Particle Spawn() {
    const Emitter& e = kEmitters[static_cast<int>(scene_)];
    Particle particle{};
    particle.X = rng_.Uniform(e.left, e.right);
    particle.Y = rng_.Uniform(e.top, e.bottom);
    const float speed = rng_.Uniform(6.5f, 7.5f);
    const float radians = rng_.Uniform(e.fromDegrees, e.toDegrees) * kRadiansPerDegree;
    particle.VX = speed * std::cos(radians);
    particle.VY = speed * std::sin(radians);
    particle.Bounce = e.bounce;
    particle.Drag = 1.0f;
    particle.Explosive = e.explosive;
    particle.Life = rng_.Int(e.shortestLife, e.longestLife + 1);
    return particle;
  }

  Scene scene_;
  TestWorld world_;
  Rng rng_;
  std::vector<uint32_t> pristine_;
  std::vector<bool> live_;
  int64_t steps_ = 0;
};

// Arguments: the pool's capacity, the number of point forces besides gravity and the step's
// threads (0: all cores). The counter "forces" is the mean of the active forces in a step:
// gravity, those and any impact forces. On more than one thread the floor walks its records on
// as many threads, and "copy ns/particle" is a copy of all the records on as many threads: the
// least memory traffic of a step that reads and writes each record once.
void BM_AdvancePState(benchmark::State& state, Scene scene, ListOrder order) {
  const int32_t threads = static_cast<int32_t>(state.range(2));
  const int32_t crewSize = threads > 0 ? threads : bench::UsableCores();
  StepWorkload workload(scene, static_cast<int32_t>(state.range(0)),
                        static_cast<int32_t>(state.range(1)), order, threads);
  bench::Crew crew(crewSize);
  std::vector<std::byte> copy(crewSize > 1 ? workload.RecordSize() : 0);
  FloorComparison comparison;
  double particles = 0;
  double cells = 0;
  double floorCells = 0;
  double forces = 0;
  double copySeconds = 0;
  // The floor walks the pool as the next step will find it, so its cell count is also the
  // count of cells that step visits.
  const auto walkFloor = [&] {
    if (crewSize == 1) return workload.WalkFloor();
    std::vector<int64_t> counts(crewSize);
    crew.Run([&](int32_t index, int32_t size) { counts[index] = workload.WalkFloor(index, size); });
    int64_t total = 0;
    for (int64_t count : counts) total += count;
    return total;
  };
  workload.MarkLive();
  int64_t cellsAhead = walkFloor();
  for (auto _ : state) {
    const int32_t live = workload.Live();
    comparison.TimeWork(state, [&] { workload.Step(); });
    particles += live;
    cells += static_cast<double>(cellsAhead);
    forces += workload.Forces();
    workload.Upkeep();
    workload.MarkLive();
    comparison.TimeFloor([&] { cellsAhead = walkFloor(); });
    floorCells += static_cast<double>(cellsAhead);
    if (crewSize > 1) {
      const auto start = FloorComparison::Clock::now();
      crew.Run([&](int32_t index, int32_t size) {
        const bench::Share share = bench::ShareOf(static_cast<int64_t>(copy.size()), index, size);
        std::memcpy(copy.data() + share.begin,
                    static_cast<const std::byte*>(workload.RecordBytes()) + share.begin,
                    static_cast<size_t>(share.end - share.begin));
      });
      copySeconds += std::chrono::duration<double>(FloorComparison::Clock::now() - start).count();
    }
  }
  const double meanForces = forces / static_cast<double>(state.iterations());
  comparison.Report(state, "particle", particles);
  bench::SetNanosPer(state, "ns/cell", comparison.WorkSeconds(), cells);
  bench::SetNanosPer(state, "floor ns/cell", comparison.FloorSeconds(), floorCells);
  bench::SetNanosPer(state, "ns/particle/force", comparison.WorkSeconds(), particles * meanForces);
  state.counters["cells/particle"] = cells / particles;
  state.counters["forces"] = meanForces;
  state.counters["threads"] = crewSize;
  if (crewSize > 1) {
    bench::SetNanosPer(state, "copy ns/particle", copySeconds, particles);
    state.counters["copy ratio"] = copySeconds > 0 ? comparison.WorkSeconds() / copySeconds : 0.0;
  }
}

void ForceCounts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"capacity", "point_forces", "threads"});
  for (int64_t forces : {1, 8, 64}) b->Args({3000, forces, 1});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// The pool filled once, never churned: its list keeps the order the free stack gave it.
void FilledPools(benchmark::internal::Benchmark* b) {
  b->ArgNames({"capacity", "point_forces", "threads"});
  b->ArgsProduct({{3001, 100001, 1000001}, {0, 8, 64}, {1, 0}});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_AdvancePState, free_flight, Scene::FreeFlight, ListOrder::Pool)
    ->Apply(ForceCounts);
BENCHMARK_CAPTURE(BM_AdvancePState, closed_box, Scene::ClosedBox, ListOrder::Pool)
    ->Apply(ForceCounts);
BENCHMARK_CAPTURE(BM_AdvancePState, craters, Scene::Craters, ListOrder::Pool)
    ->ArgNames({"capacity", "point_forces", "threads"})
    ->ArgsProduct({{3000}, {1, 8, 64}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_AdvancePState, pool_order, Scene::Bouncing, ListOrder::Pool)
    ->Apply(FilledPools);
BENCHMARK_CAPTURE(BM_AdvancePState, random_order, Scene::Bouncing, ListOrder::Random)
    ->Apply(FilledPools);

// Pools around the size from which the step uses threads, on one thread and on every core.
BENCHMARK_CAPTURE(BM_AdvancePState, threshold_sweep, Scene::Bouncing, ListOrder::Random)
    ->ArgNames({"capacity", "point_forces", "threads"})
    ->ArgsProduct({{5001, 10001, 20001, 40001}, {0}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 1,000,000 particles under gravity on 1, 2, 4, 8 threads and on every core.
BENCHMARK_CAPTURE(BM_AdvancePState, thread_sweep, Scene::Bouncing, ListOrder::Random)
    ->ArgNames({"capacity", "point_forces", "threads"})
    ->ArgsProduct({{1000001}, {0}, {1, 2, 4, 8, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A million particles in free flight: about a twentieth of them die and are replaced a step.
BENCHMARK_CAPTURE(BM_AdvancePState, churn, Scene::FreeFlight, ListOrder::Random)
    ->ArgNames({"capacity", "point_forces", "threads"})
    ->ArgsProduct({{1000001}, {0}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_AdvancePState, force_sweep, Scene::FreeFlight, ListOrder::Pool)
    ->ArgNames({"capacity", "point_forces", "threads"})
    ->ArgsProduct({{3000}, {1, 4, 16, 64, 256, 1024}, {1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
