// The particle step in steady states (free flight, a closed box, explosive shots cratering the
// ground), over pool sizes and force counts, each beside a floor loop that walks the same cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "timing.h"
#include "world.h"

namespace {

using bench::FloorComparison;
using support::Rng;
using support::World;

enum class Scene { FreeFlight, ClosedBox, Craters };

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
};

World MakeWorld(Scene scene, int32_t capacity) {
  if (scene == Scene::ClosedBox) {
    World world(128, 128, capacity);
    world.Fill(0, 0, 128, 128, support::kRock);
    world.Fill(2, 2, 126, 126, 0);
    return world;
  }
  World world(1280, 960, capacity);
  if (scene == Scene::Craters) world.Fill(0, kGroundTop, 1280, 960, support::kRock);
  return world;
}

// One scene's world, its emitter, and the upkeep that keeps it in a steady state.
class StepWorkload {
 public:
  StepWorkload(Scene scene, int32_t capacity, int32_t pointForces)
      : scene_(scene), world_(MakeWorld(scene, capacity)), rng_(7), pristine_(GridCopy()) {
    world_.Bind();
    support::ResetLibrary();
    support::InsertGravity();
    support::InsertPointForces(pointForces, world_, rng_);
    Refill();
    const int32_t warmUpSteps = scene == Scene::FreeFlight ? 40 : 250;
    for (int32_t step = 0; step < warmUpSteps; ++step) {
      AdvancePState();
      Upkeep();
    }
  }

  // What the game does between two steps, untimed: the emitter replaces the particles that
  // died, the crater rectangles are dropped, and the ground is mended now and then so that
  // the shots always have ground to dig.
  void Upkeep() {
    ClearBufferUpdate();
    if (scene_ == Scene::Craters && ++steps_ % kGroundRestoreEvery == 0) RestoreGround();
    Refill();
  }

  // The floor: for every live particle, a plain line walk from its cell to the cell that its
  // velocity under gravity leads to, reading each cell and stopping where the step's trace
  // stops (the first solid cell or the grid's edge). It writes the count into the record's
  // reserved word, which nothing reads. Returns the cells read.
  int64_t WalkFloor() {
    int64_t cells = 0;
    for (uint32_t reference = world_.NewestReference(); reference != 0;) {
      Particle& particle = world_.Record(reference);
      const int32_t x = static_cast<int32_t>(particle.X);
      const int32_t y = static_cast<int32_t>(particle.Y);
      const int32_t tx = static_cast<int32_t>(std::lrint(particle.X + particle.VX));
      const int32_t ty = static_cast<int32_t>(std::lrint(particle.Y + (particle.VY + support::kGravity)));
      const int32_t visited = WalkLine(x, y, tx, ty);
      particle.Reserved2 = static_cast<uint32_t>(visited);
      cells += visited;
      reference = particle.Prev;
    }
    return cells;
  }

 private:
  std::vector<uint32_t> GridCopy() { return world_.Cells; }

  void RestoreGround() {
    const size_t first = static_cast<size_t>(kGroundTop) * world_.Width;
    std::memcpy(world_.Cells.data() + first, pristine_.data() + first,
                (pristine_.size() - first) * sizeof(uint32_t));
  }

  void Refill() {
    const int32_t full = world_.Capacity() - 1;
    for (int32_t live = ReturnParticlesUsed(); live < full; ++live) {
      const Particle particle = Spawn();
      AddParticle(&particle);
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

  int32_t WalkLine(int32_t x, int32_t y, int32_t tx, int32_t ty) const {
    const int32_t dx = std::abs(tx - x);
    const int32_t dy = std::abs(ty - y);
    const int32_t sx = tx < x ? -1 : 1;
    const int32_t sy = ty < y ? -1 : 1;
    const bool xMajor = dx >= dy;
    const int32_t major = xMajor ? dx : dy;
    const int32_t minor = xMajor ? dy : dx;
    const int32_t width = world_.Width;
    const uint32_t* grid = world_.Cells.data();
    int32_t error = 2 * minor - major;
    for (int32_t point = 0; point <= major; ++point) {
      if (x < 0 || y < 0 || x >= width || y >= world_.Height) return point;
      if (grid[static_cast<size_t>(y) * width + x] & 0x00FFFFFFu) return point + 1;
      if (error < 0) {
        (xMajor ? x : y) += xMajor ? sx : sy;
        error += 2 * minor;
      } else {
        x += sx;
        y += sy;
        error += 2 * (minor - major);
      }
    }
    return major + 1;
  }

  Scene scene_;
  World world_;
  Rng rng_;
  std::vector<uint32_t> pristine_;
  int64_t steps_ = 0;
};

// Arguments: the pool's capacity and the number of point forces besides gravity. The counter
// "forces" is the mean of the active forces in a step: gravity, those and any impact forces.
void BM_AdvancePState(benchmark::State& state, Scene scene) {
  StepWorkload workload(scene, static_cast<int32_t>(state.range(0)),
                        static_cast<int32_t>(state.range(1)));
  FloorComparison comparison;
  double particles = 0;
  double cells = 0;
  double floorCells = 0;
  double forces = 0;
  // The floor walks the pool as the next step will find it, so its cell count is also the
  // count of cells that step visits.
  int64_t cellsAhead = workload.WalkFloor();
  for (auto _ : state) {
    const int32_t live = ReturnParticlesUsed();
    comparison.TimeWork(state, [] { AdvancePState(); });
    particles += live;
    cells += static_cast<double>(cellsAhead);
    forces += ReturnForcesUsed();
    workload.Upkeep();
    comparison.TimeFloor([&] { cellsAhead = workload.WalkFloor(); });
    floorCells += static_cast<double>(cellsAhead);
  }
  const double meanForces = forces / static_cast<double>(state.iterations());
  comparison.Report(state, "particle", particles);
  bench::SetNanosPer(state, "ns/cell", comparison.WorkSeconds(), cells);
  bench::SetNanosPer(state, "floor ns/cell", comparison.FloorSeconds(), floorCells);
  bench::SetNanosPer(state, "ns/particle/force", comparison.WorkSeconds(), particles * meanForces);
  state.counters["cells/particle"] = cells / particles;
  state.counters["forces"] = meanForces;
}

void ForceCounts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"capacity", "point_forces"});
  for (int64_t forces : {1, 8, 64}) b->Args({3000, forces});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_AdvancePState, free_flight, Scene::FreeFlight)->Apply(ForceCounts);
BENCHMARK_CAPTURE(BM_AdvancePState, closed_box, Scene::ClosedBox)->Apply(ForceCounts);
BENCHMARK_CAPTURE(BM_AdvancePState, craters, Scene::Craters)->Apply(ForceCounts);

BENCHMARK_CAPTURE(BM_AdvancePState, capacity_sweep, Scene::FreeFlight)
    ->ArgNames({"capacity", "point_forces"})
    ->ArgsProduct({{1000, 3000, 10000, 30000, 100000, 300000, 1000000}, {1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_AdvancePState, force_sweep, Scene::FreeFlight)
    ->ArgNames({"capacity", "point_forces"})
    ->ArgsProduct({{3000}, {1, 4, 16, 64, 256, 1024}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
