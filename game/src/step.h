// The pieces of the particle step that its one-thread walks and its walk on many threads share.
#pragma once

#include "state.h"
#include "trace.h"

namespace game {

// An explosive particle that hit blasts a crater around its cell (x, y) into the world's grid,
// queues the crater for the screen, pushes its surroundings away for a few steps and is marked
// to die now.
void ParticleImpact(WorldState& world, Particle& p, int32_t x, int32_t y);

// Applies the collision response and the damping to a particle whose velocity holds the
// step's acceleration, given the trace's code and cell: a particle that hit stands on the last
// free cell with its reflected velocity damped by Bounce, one that did not moves by its
// velocity damped by Drag. An explosive particle that hit has its impact; any other particle
// touches nothing but its record. Inline, as it runs for every particle of every walk.
inline void Respond(WorldState& world, Particle& p, Collision code, int32_t cx, int32_t cy) {
  Reflect(code, p.VX, p.VY);
  if (code != NoCollision) {
    p.X = static_cast<float>(cx);
    p.Y = static_cast<float>(cy);
    p.VX *= p.Bounce;
    p.VY *= p.Bounce;
    if (p.Explosive == 1) ParticleImpact(world, p, cx, cy);
  } else {
    MoveFreely(p);
  }
}

// Ages a particle by one step; true when its life has run out.
bool Age(Particle& p);

// Points whose force sums are taken together, and how many records ahead of the one being
// moved a walk asks the memory for (and half as far for their cells): far enough to hide a miss
// beyond the caches, and no further. The walk in list order, of pools below memoryOrderFrom
// live particles, looks less far ahead than the step in the order of memory of large pools: 16
// and 32 were each the faster at 3,000 and at 1,000,000 particles.
inline constexpr int32_t kBlock = 16;
inline constexpr int32_t kListFetchAhead = 16;
inline constexpr int32_t kMemoryFetchAhead = 32;

inline void Fetch(const Particle& p) {
  // A record of 52 bytes spans at most two cache lines: its first and its last byte.
  __builtin_prefetch(&p, 1);
  __builtin_prefetch(reinterpret_cast<const char*>(&p) + sizeof p - 1, 1);
}

// Asks for the grid cell that the particle stands in, where its trace starts.
inline void FetchCell(const Terrain& t, const Particle& p) {
  const int32_t x = Truncate(p.X), y = Truncate(p.Y);
  if (InGrid(t, x, y)) __builtin_prefetch(t.cells + 4 * (int64_t{y} * t.width + x));
}

// The step's accelerations of the particles at entries base to base + count - 1 of the order
// array (count at most kBlock) into ax and ay: the uniform field when there is one, otherwise
// their force sums taken together. Meanwhile the records kFetchAhead entries on, and the cells
// of those half as far on, short of entry end, are asked for.
template <int32_t kFetchAhead>
inline void Accelerations(const WorldState& world, const Particle* records, const int32_t* order,
                          int32_t base, int32_t count, int32_t end, float* ax, float* ay) {
  const Terrain& t = world.terrain;
  const ForceLists& forces = world.forces;
  float x[kBlock], y[kBlock];
  for (int32_t i = 0; i < count; ++i) {
    if (base + i + kFetchAhead < end) Fetch(records[order[base + i + kFetchAhead]]);
    if (base + i + kFetchAhead / 2 < end) FetchCell(t, records[order[base + i + kFetchAhead / 2]]);
    if (forces.uniform) {
      ax[i] = forces.field.x;
      ay[i] = forces.field.y;
    } else {
      const Particle& p = records[order[base + i]];
      x[i] = p.X;
      y[i] = p.Y;
    }
  }
  if (!forces.uniform) SumForcesBlock(forces, world.step.avx, x, y, ax, ay, count);
}

// The walk over the order array, in list order, on the calling thread.
void WalkInOrder(WorldState& world);
// Steps the pool taking its records in the order of memory, on the step's threads, every bit as
// WalkInOrder does; false, with nothing changed, when the pool is smaller than the step's
// memoryOrderFrom or the memory for it cannot be had.
bool StepInMemoryOrder(WorldState& world);
// Releases what StepInMemoryOrder holds for the bound pool.
void ReleaseMemoryOrderStep(StepSettings& step);

}  // namespace game
