// The particle step on one thread (along the order array, or along the links without it), the
// collision response and the impact of explosive particles. Owns the step's settings.
#include "step.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "trace.h"

namespace game {
namespace {

// An explosive particle that hit blasts a crater around its cell (x, y), queues the crater
// for the screen, pushes its surroundings away for a few steps and is marked to die now.
void ParticleImpact(Particle& p, int32_t x, int32_t y) {
  const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(x) - 1);
  const int32_t top = static_cast<int32_t>(static_cast<uint32_t>(y) - 1);
  DigCrater(left, top);
  PushUpdateRect(UpdateRect{left, top, 3, 3});
  p.Life = 1;
  Force push{};
  push.X = p.X;
  push.Y = p.Y;
  push.Kind = ForcePoint;
  push.Strength = -30.0f;
  push.Life = 4;
  InsertForce(&push);
}

}  // namespace

void Respond(Particle& p, Collision code, int32_t cx, int32_t cy) {
  Reflect(code, p.VX, p.VY);
  if (code != NoCollision) {
    p.X = static_cast<float>(cx);
    p.Y = static_cast<float>(cy);
    p.VX *= p.Bounce;
    p.VY *= p.Bounce;
    if (p.Explosive == 1) ParticleImpact(p, cx, cy);
  } else {
    MoveFreely(p);
  }
}

namespace {

// Moves a particle whose velocity holds the step's acceleration through the bound grid.
void Move(const Terrain& t, Particle& p) {
  int32_t cx, cy;
  const Collision code = TraceStep(t, p.X, p.Y, p.VX, p.VY, cx, cy);
  Respond(p, code, cx, cy);
}

}  // namespace

bool Age(Particle& p) {
  const int64_t life = int64_t{p.Life} - 1;
  p.Life = static_cast<int32_t>(std::max<int64_t>(life, INT32_MIN));
  return life <= 0;
}

// Oldest first, in blocks whose force sums are vectorised. The survivors close up towards the
// front of the array, which keeps it in list order.
void WalkInOrder() {
  Pool& pool = library.pool;
  const Terrain t = library.terrain;
  Particle* const records = pool.records;
  int32_t* const order = pool.order;
  const int32_t n = pool.liveCount;
  int32_t kept = 0;
  float ax[kBlock], ay[kBlock];
  for (int32_t base = 0; base < n; base += kBlock) {
    const int32_t count = std::min(kBlock, n - base);
    Accelerations(t, records, order, base, count, n, ax, ay);
    for (int32_t i = 0; i < count; ++i) {
      // Only entries already visited are overwritten.
      const int32_t slot = order[base + i];
      Particle& p = records[slot];
      p.VX += ax[i];
      p.VY += ay[i];
      Move(t, p);
      // Removing the last live particle empties the pool, which can only happen at the end.
      if (Age(p)) {
        RemoveParticle(slot);
      } else {
        order[kept++] = slot;
      }
    }
  }
}

namespace {

// The number of threads the step may use: GAME_STEP_THREADS when it is a number from 1 to
// kMaxThreads, otherwise the cores this process may run on, at most kMaxThreads.
constexpr int32_t kMaxThreads = 64;
int32_t StepThreads() {
  if (const char* text = std::getenv("GAME_STEP_THREADS")) {
    char* end = nullptr;
    const long asked = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && asked >= 1 && asked <= kMaxThreads)
      return static_cast<int32_t>(asked);
  }
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::clamp(CPU_COUNT(&cores), 1, kMaxThreads);
}

// The walk along the records' links, for a pool without an order array.
void WalkLinks() {
  const Terrain t = library.terrain;
  Particle* const records = library.pool.records;
  uint32_t ref = library.pool.first;
  while (ref != 0) {
    const int32_t slot = static_cast<int32_t>(ref - 1);
    Particle& p = records[slot];
    // Fetch the next record while this one is stepped; a hint only.
    if (p.Next != 0) __builtin_prefetch(&records[p.Next - 1], 1);
    const Acceleration a = SumForces(p.X, p.Y, 1.0f);
    p.VX += a.x;
    p.VY += a.y;
    Move(t, p);
    // A removed record keeps its Next, so the walk goes on from it.
    ref = p.Next;
    if (Age(p) && !RemoveParticle(slot)) break;
  }
}

}  // namespace

void ConfigureStep() {
  StepSettings& s = library.step;
  ReleaseMemoryOrderStep();
  s.threads = StepThreads();
  // GAME_STEP_AVX=0 keeps the force sums on SSE2, so that tests can hold the two against each
  // other on a machine that has AVX.
  const char* avx = std::getenv("GAME_STEP_AVX");
  s.avx = AvxUsable() && !(avx && std::strcmp(avx, "0") == 0);
}

}  // namespace game

using namespace game;

extern "C" {

GAME_API int32_t AdvancePState(void) {
  UpdateForces();
  if (library.pool.first == 0) return -1;
  if (library.pool.order) {
    if (!StepInMemoryOrder()) WalkInOrder();
  } else {
    WalkLinks();
  }
  return library.pool.liveCount;
}

}  // extern "C"
