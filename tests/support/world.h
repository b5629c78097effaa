// Test support: a small world (grid, pool, free slots) bound to the library, record
// builders, and a fixture that resets the library's process-wide state around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game.h"

namespace game_test {

constexpr uint32_t Rock = 0x00806040u;  // a solid cell with a clear spare byte

// A grid of width x height cells (row by row) with its pool, bound by Bind().
struct World {
  World(int32_t width, int32_t height, int32_t capacity = 16);

  uint32_t& At(int32_t x, int32_t y) { return cells[static_cast<size_t>(y) * width + x]; }
  // Sets every cell with x0 <= x < x1 and y0 <= y < y1.
  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value);
  void Bind();
  uint8_t* Grid() { return reinterpret_cast<uint8_t*>(cells.data()); }

  int32_t width;
  int32_t height;
  std::vector<uint32_t> cells;
  std::vector<Particle> records;
  std::vector<int32_t> freeSlots;
};

Particle MakeParticle(float x, float y, float vx, float vy, float bounce = 1.0f,
                      float drag = 1.0f, int32_t explosive = 0, int32_t life = 100);
Force MakeForce(int16_t kind, float x, float y, float strength = 0.0f, int32_t life = -1);

// A bomb in a pocket of rock: clears cell (x, y) of the bound world, adds an explosive particle
// there moving by (vx, vy) into the rock around it and runs one step, in which it hits at once
// and blasts its crater.
void DropBomb(World& world, int32_t x, int32_t y, float vx = 1.0f, float vy = 0.0f);

// Resets the force lists, the update queue and the pixel mode, and unbinds the pool after.
class GameTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace game_test
