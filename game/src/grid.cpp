// The bound Terrain grid and the library's binding exports; the crater dig.
// Owns the library's state record, and in it the grid binding and the pixel mode.
#include <algorithm>

#include "state.h"

namespace game {

constinit Library library{};

void DigCrater(int32_t left, int32_t top) {
  const Terrain t = library.terrain;
  for (int64_t yy = top; yy < int64_t{top} + 3; ++yy) {
    // Row 0 is never cleared: the test is strictly greater than 0.
    if (yy <= 0 || yy >= t.height) continue;
    for (int64_t xx = left; xx < int64_t{left} + 3; ++xx) {
      if (xx < 0 || xx >= t.width) continue;
      std::memset(t.cells + 4 * (yy * t.width + xx), 0, 4);
    }
  }
}

}  // namespace game

using namespace game;

extern "C" {

GAME_API void InitParticleSystem(Particle* records, int32_t capacity, int32_t* freeSlots,
                                 uint8_t* grid, float /*ignored*/, const TerrainSize* size) {
  BindPool(records, capacity, freeSlots);
  // A negative size binds an empty grid, so every bounds test holds with unsigned compares.
  library.terrain =
      Terrain{grid, std::max<int32_t>(size->Width, 0), std::max<int32_t>(size->Height, 0)};
  ConfigureStep();
}

GAME_API void InitGfxMode(int32_t mode) { library.gfxMode = mode; }

}  // extern "C"
