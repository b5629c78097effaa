// The particle step on one thread (along the order array, or along the links without it), the
// collision response and the impact of explosive particles.
#include "step.h"

#include <algorithm>

#include "trace.h"
#include "world.h"

namespace game {

void ParticleImpact(WorldState& world, Particle& p, int32_t x, int32_t y) {
  const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(x) - 1);
  const int32_t top = static_cast<int32_t>(static_cast<uint32_t>(y) - 1);
  DigCrater(world.terrain, left, top);
  PushUpdateRect(world.updates, UpdateRect{left, top, 3, 3});
  p.Life = 1;
  Force push{};
  push.X = p.X;
  push.Y = p.Y;
  push.Kind = ForcePoint;
  push.Strength = -30.0f;
  push.Life = 4;
  InsertForce(world.forces, push);
}

namespace {

// Moves a particle whose velocity holds the step's acceleration through the bound grid. Inlined
// into each walk: the trace is the step's hot loop.
[[gnu::always_inline]] inline void Move(WorldState& world, const Terrain& t, Particle& p) {
  int32_t cx, cy;
  const Collision code = TraceStep(t, p.X, p.Y, p.VX, p.VY, cx, cy);
  Respond(world, p, code, cx, cy);
}

}  // namespace

bool Age(Particle& p) {
  const int64_t life = int64_t{p.Life} - 1;
  p.Life = static_cast<int32_t>(std::max<int64_t>(life, INT32_MIN));
  return life <= 0;
}

// Oldest first, in blocks whose force sums are vectorised. The survivors close up towards the
// front of the array, which keeps it in list order.
void WalkInOrder(WorldState& world) {
  Pool& pool = world.pool;
  const Terrain t = world.terrain;
  Particle* const records = pool.records;
  int32_t* const order = pool.order;
  const int32_t n = pool.liveCount;
  int32_t kept = 0;
  float ax[kBlock], ay[kBlock];
  for (int32_t base = 0; base < n; base += kBlock) {
    const int32_t count = std::min(kBlock, n - base);
    Accelerations<kListFetchAhead>(world, records, order, base, count, n, ax, ay);
    for (int32_t i = 0; i < count; ++i) {
      // Only entries already visited are overwritten.
      const int32_t slot = order[base + i];
      Particle& p = records[slot];
      p.VX += ax[i];
      p.VY += ay[i];
      Move(world, t, p);
      // Removing the last live particle empties the pool, which can only happen at the end.
      if (Age(p)) {
        RemoveParticle(pool, slot);
      } else {
        order[kept++] = slot;
      }
    }
  }
}

namespace {

// The walk along the records' links, for a pool without an order array.
void WalkLinks(WorldState& world) {
  const Terrain t = world.terrain;
  Particle* const records = world.pool.records;
  uint32_t ref = world.pool.first;
  while (ref != 0) {
    const int32_t slot = static_cast<int32_t>(ref - 1);
    Particle& p = records[slot];
    // Fetch the next record while this one is stepped; a hint only.
    if (p.Next != 0) __builtin_prefetch(&records[p.Next - 1], 1);
    const Acceleration a = SumForces(world.forces, p.X, p.Y, 1.0f);
    p.VX += a.x;
    p.VY += a.y;
    Move(world, t, p);
    // A removed record keeps its Next, so the walk goes on from it.
    ref = p.Next;
    if (Age(p) && !RemoveParticle(world.pool, slot)) break;
  }
}

}  // namespace

int32_t World::AdvancePState() {
  UpdateForces(state_.forces);
  if (state_.pool.first == 0) return -1;
  if (state_.pool.order) {
    if (!StepInMemoryOrder(state_)) WalkInOrder(state_);
  } else {
    WalkLinks(state_);
  }
  return state_.pool.liveCount;
}

}  // namespace game
