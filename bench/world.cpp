// A benchmark's world and its helpers: binding to the library and inserting forces.
#include "world.h"

#include <utility>

namespace bench {

World::World(int16_t width, int16_t height, int32_t capacity)
    : size_{width, height},
      grid_(static_cast<size_t>(width) * height, 0),
      pool_(static_cast<size_t>(capacity)),
      freeSlots_(static_cast<size_t>(capacity)) {}

// Starts from slots 0, 1, 2 and so on; the grid and pool keep their contents, as only the free
// list is rewritten here before the library gets the pointers.
void World::Bind(Rng* shuffle) {
  for (int32_t slot = 0; slot < Capacity(); ++slot) freeSlots_[slot] = slot;
  if (shuffle) {
    // A Fisher-Yates shuffle: entries only trade places, so every slot stays listed exactly once.
    for (int32_t i = Capacity() - 1; i > 0; --i) std::swap(freeSlots_[i], freeSlots_[shuffle->Int(0, i + 1)]);
  }
  InitParticleSystem(pool_.data(), Capacity(), freeSlots_.data(),
                     reinterpret_cast<uint8_t*>(grid_.data()), kGravity, &size_);
  // Starting the lists again releases whatever an earlier benchmark left, pending forces and
  // queued rectangles included.
  InitForcesList();
  InitBufferUpdate();
  InitGfxMode(1);
}

// x1 and y1 are exclusive: (0, 0) to (2, 3) sets 6 cells, and an empty or reversed range sets
// none.
void World::Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value) {
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) Cell(x, y) = value;
  }
}

// The live count splits the free list: entries below it are slots in use. With 3 live and
// freeSlots_[2] == 7 the result is 8; the added 1 keeps 0 free to mean no particle.
uint32_t World::NewestReference() const {
  const int32_t live = ReturnParticlesUsed();
  return live > 0 ? static_cast<uint32_t>(freeSlots_[live - 1]) + 1 : 0;
}

// Marks every slot live, then clears those listed from the live count upward, which are still
// free.
std::vector<bool> World::LiveSlots() const {
  std::vector<bool> live(pool_.size(), true);
  for (int32_t i = ReturnParticlesUsed(); i < Capacity(); ++i) live[freeSlots_[i]] = false;
  return live;
}

void InsertGravity() {
  Force gravity{};
  gravity.Kind = ForceConstant;
  gravity.Y = kGravity;
  gravity.Life = -1;
  InsertForce(&gravity);
}

// Draws X, Y and strength in that order, so reordering these lines changes the forces a given seed
// produces.
void InsertPointForces(int32_t count, const World& world, Rng& rng) {
  for (int32_t i = 0; i < count; ++i) {
    Force point{};
    point.Kind = ForcePoint;
    point.X = rng.Uniform(0.0f, static_cast<float>(world.Width()));
    point.Y = rng.Uniform(0.0f, static_cast<float>(world.Height()));
    point.Strength = rng.Uniform(-20.0f, 20.0f);
    point.Life = -1;
    InsertForce(&point);
  }
}

}  // namespace bench
