// The bound grid and the pixel mode; the crater dig.
#include <algorithm>

#include "step.h"
#include "world.h"

namespace game {

void DigCrater(const Terrain& t, int32_t left, int32_t top) {
  for (int64_t yy = top; yy < int64_t{top} + 3; ++yy) {
    // Row 0 is never cleared: the test is strictly greater than 0.
    if (yy <= 0 || yy >= t.height) continue;
    for (int64_t xx = left; xx < int64_t{left} + 3; ++xx) {
      if (xx < 0 || xx >= t.width) continue;
      std::memset(t.cells + 4 * (yy * t.width + xx), 0, 4);
    }
  }
}

void World::InitParticleSystem(Particle* records, int32_t capacity, int32_t* freeSlots,
                               uint8_t* grid, const TerrainSize& size) {
  BindPool(state_.pool, records, capacity, freeSlots);
  // A negative size binds an empty grid, so every bounds test holds with unsigned compares.
  state_.terrain =
      Terrain{grid, std::max<int32_t>(size.Width, 0), std::max<int32_t>(size.Height, 0)};
  // The step's memory is sized for the pool and the grid.
  ReleaseMemoryOrderStep(state_.step);
}

void World::InitGfxMode(int32_t mode) { state_.gfxMode = mode; }

}  // namespace game
