// bench_side_by_side [--capacity N] [--steps N] [--shuffled] LIBRARY...: several builds of
// libGame.so loaded into one process, each stepping its own copy of the same world (a 1280 x 960
// grid walled by solid cells, gravity, particles that bounce for ever, the pool filled once in
// the pool's order or, with --shuffled, a random one), one step of each in turn. Before each
// library's step its floor walks that library's records (as bench_step's floor does), which also
// brings them into the caches. Prints for each library the least and the median time a particle,
// the median over the steps of its time over the first library's in the same step (so that the
// machine's load, which changes from step to step, cancels), and of its time over its floor.
// The libraries give the same bits, so they do the same work. GAME_STEP_THREADS is the
// libraries' own setting: 1 for one thread.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "floor_walk.h"
#include "game/game.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 960;

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::nano>(Clock::now() - since).count();
}

// One library with its own copy of the world.
struct Library {
  const char* path = nullptr;
  decltype(&::InitParticleSystem) InitParticleSystem = nullptr;
  decltype(&::InitForcesList) InitForcesList = nullptr;
  decltype(&::InsertForce) InsertForce = nullptr;
  decltype(&::AddParticle) AddParticle = nullptr;
  decltype(&::AdvancePState) AdvancePState = nullptr;
  std::vector<uint32_t> grid;
  std::vector<Particle> pool;
  std::vector<int32_t> freeSlots;
  std::vector<double> stepTimes, floorTimes;
};

bool Load(Library& library) {
  void* handle = dlopen(library.path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "%s\n", dlerror());
    return false;
  }
  const auto bind = [handle](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    return function != nullptr;
  };
  return bind(library.InitParticleSystem, "InitParticleSystem") &&
         bind(library.InitForcesList, "InitForcesList") &&
         bind(library.InsertForce, "InsertForce") && bind(library.AddParticle, "AddParticle") &&
         bind(library.AdvancePState, "AdvancePState");
}

// The same world in every library: the same generator from the same seed.
void Fill(Library& library, int32_t capacity, bool shuffled) {
  library.grid.assign(static_cast<size_t>(kWidth) * kHeight, 0x00806040u);
  for (int32_t y = 2; y < kHeight - 2; ++y)
    std::fill_n(library.grid.begin() + y * kWidth + 2, kWidth - 4, 0u);
  library.pool.assign(capacity, Particle{});
  library.freeSlots.resize(capacity);
  for (int32_t i = 0; i < capacity; ++i) library.freeSlots[i] = i;
  uint32_t state = 7;
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  const auto unit = [&next] { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); };
  if (shuffled) {
    for (int32_t i = capacity - 1; i > 0; --i)
      std::swap(library.freeSlots[i], library.freeSlots[next() % (i + 1)]);
  }
  const TerrainSize size{kWidth, kHeight};
  library.InitForcesList();
  Force gravity{};
  gravity.Kind = ForceConstant;
  gravity.Y = 0.27f;
  gravity.Life = -1;
  library.InsertForce(&gravity);
  library.InitParticleSystem(library.pool.data(), capacity, library.freeSlots.data(),
                             reinterpret_cast<uint8_t*>(library.grid.data()), 0.0f, &size);
  for (int32_t i = 0; i < capacity - 1; ++i) {
    Particle p{};
    p.X = 4 + 1272 * unit();
    p.Y = 4 + 952 * unit();
    const float speed = 6.5f + unit(), angle = 6.2831853f * unit();
    p.VX = speed * std::cos(angle);
    p.VY = speed * std::sin(angle);
    p.Bounce = 1.0f;
    p.Drag = 1.0f;
    p.Life = INT32_MAX - 1;
    library.AddParticle(&p);
  }
  library.AdvancePState();  // makes gravity active
}

// For every record in the order of memory, the floor's walk from its cell to where its velocity
// and gravity lead. Returns the cells read.
int64_t WalkFloor(const Library& library) {
  int64_t cells = 0;
  for (const Particle& p : library.pool) {
    const int32_t tx = static_cast<int32_t>(std::lrint(p.X + p.VX));
    const int32_t ty = static_cast<int32_t>(std::lrint(p.Y + (p.VY + 0.27f)));
    cells += bench::WalkLine(library.grid.data(), kWidth, kHeight, static_cast<int32_t>(p.X),
                             static_cast<int32_t>(p.Y), tx, ty);
  }
  return cells;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int32_t capacity = 3001, steps = 3000;
  bool shuffled = false;
  std::vector<Library> libraries;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--capacity" && i + 1 < argc) {
      capacity = std::atoi(argv[++i]);
    } else if (arg == "--steps" && i + 1 < argc) {
      steps = std::atoi(argv[++i]);
    } else if (arg == "--shuffled") {
      shuffled = true;
    } else {
      libraries.emplace_back().path = argv[i];
    }
  }
  if (libraries.empty() || capacity < 2 || steps < 1) {
    std::fprintf(stderr,
                 "usage: %s [--capacity N] [--steps N] [--shuffled] LIBRARY...\n"
                 "  each LIBRARY a libGame.so of its own file\n",
                 argv[0]);
    return 2;
  }
  for (Library& library : libraries) {
    if (!Load(library)) return 1;
    Fill(library, capacity, shuffled);
  }
  volatile int64_t cellsRead = 0;  // keeps the floor's walk
  for (int32_t step = 0; step < steps; ++step) {
    for (Library& library : libraries) {
      auto start = Clock::now();
      cellsRead = cellsRead + WalkFloor(library);
      library.floorTimes.push_back(Nanoseconds(start));
      start = Clock::now();
      library.AdvancePState();
      library.stepTimes.push_back(Nanoseconds(start));
    }
  }
  const double particles = capacity - 1;
  for (const Library& library : libraries) {
    std::vector<double> paired, overFloor;
    for (size_t k = 0; k < library.stepTimes.size(); ++k) {
      paired.push_back(library.stepTimes[k] / libraries[0].stepTimes[k]);
      overFloor.push_back(library.stepTimes[k] / library.floorTimes[k]);
    }
    std::printf("%s: least %.2f, median %.2f ns/particle; %.3f times the first; %.2f times its "
                "floor\n",
                library.path,
                *std::min_element(library.stepTimes.begin(), library.stepTimes.end()) / particles,
                Median(library.stepTimes) / particles, Median(paired), Median(overFloor));
  }
  return 0;
}
