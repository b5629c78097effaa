// The particle pool: the live list threaded through the caller's records, the stack of free
// slots in the caller's free-slot array, and the world's own array of the live slots in list
// order and bits of the live slots. Owns the pool binding and those two arrays; allocates
// nothing else.
#include <new>

#include "world.h"

namespace game {

void ReleasePool(Pool& p) {
  delete[] p.order;
  delete[] p.liveBits;
  p = Pool{};
}

void BindPool(Pool& p, Particle* records, int32_t capacity, int32_t* freeSlots) {
  ReleasePool(p);
  // At most capacity - 1 slots are ever live. Without both arrays the step follows the links.
  int32_t* order = nullptr;
  uint64_t* liveBits = nullptr;
  if (capacity > 1) {
    order = new (std::nothrow) int32_t[capacity - 1];
    liveBits = new (std::nothrow) uint64_t[(int64_t{capacity} + 63) / 64]();
    if (!order || !liveBits) {
      delete[] order;
      delete[] liveBits;
      order = nullptr;
      liveBits = nullptr;
    }
  }
  p = Pool{records, capacity, freeSlots, 0, 0, 0, order, liveBits};
}

bool RemoveParticle(Pool& p, int32_t slot) {
  Particle& removed = p.records[slot];
  --p.liveCount;
  p.freeSlots[p.liveCount] = slot;
  if (p.liveBits) p.liveBits[LiveWord(slot)] &= ~LiveBit(slot);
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

void World::AddParticle(const Particle& particle) {
  Pool& p = state_.pool;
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
  if (p.order) {
    p.order[p.liveCount] = slot;
    p.liveBits[LiveWord(slot)] |= LiveBit(slot);
  }
  ++p.liveCount;
  added.Slot = slot;
  added.X = particle.X;
  added.Y = particle.Y;
  added.VX = particle.VX;
  added.VY = particle.VY;
  added.Bounce = particle.Bounce;
  added.Reserved1 = particle.Reserved1;
  added.Drag = particle.Drag;
  added.Explosive = particle.Explosive;
  added.Life = particle.Life;
}

int32_t World::ReturnParticlesUsed() const { return state_.pool.liveCount; }

}  // namespace game
