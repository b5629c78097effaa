// The particle pool: the live list threaded through the caller's records and the stack of
// free slots in the caller's free-slot array. Owns the pool binding; never allocates.
#include "state.h"

namespace game {

constinit Pool pool{};

bool RemoveParticle(int32_t slot) {
  Pool& p = pool;
  Particle& removed = p.records[slot];
  --p.liveCount;
  p.freeSlots[p.liveCount] = slot;
  if (p.liveCount == 0) {
    p.first = p.last = 0;
    return false;
  }
  // The removed record keeps its own links, so a walk standing on it can go on.
  if (removed.Prev == 0) {
    p.first = removed.Next;
  } else {
    p.records[removed.Prev - 1].Next = removed.Next;
  }
  if (removed.Next == 0) {
    p.last = removed.Prev;
  } else {
    p.records[removed.Next - 1].Prev = removed.Prev;
  }
  return true;
}

}  // namespace game

using namespace game;

extern "C" {

GAME_API void AddParticle(const Particle* particle) {
  Pool& p = pool;
  // At most capacity - 1 particles live: the last free-slot entry is never popped. In 64 bits,
  // so that any capacity below 2 (INT32_MIN included) adds nothing.
  if (int64_t{p.liveCount} >= int64_t{p.capacity} - 1) return;
  const int32_t slot = p.freeSlots[p.liveCount];
  const uint32_t ref = static_cast<uint32_t>(slot) + 1;
  Particle& added = p.records[slot];
  if (p.liveCount > 0) {
    p.records[p.last - 1].Next = ref;
    added.Prev = p.last;
  } else {
    p.first = ref;
    added.Prev = 0;
  }
  added.Next = 0;
  p.last = ref;
  ++p.liveCount;
  added.Slot = slot;
  added.X = particle->X;
  added.Y = particle->Y;
  added.VX = particle->VX;
  added.VY = particle->VY;
  added.Bounce = particle->Bounce;
  added.Reserved1 = particle->Reserved1;
  added.Drag = particle->Drag;
  added.Explosive = particle->Explosive;
  added.Life = particle->Life;
}

GAME_API int32_t ReturnParticlesUsed(void) { return pool.liveCount; }

}  // extern "C"
