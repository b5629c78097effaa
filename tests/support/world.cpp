/*
 * Sets up a small grid with its particle pool, hands that storage to the library's free functions,
 * and resets the library's state around each test. A world has to be bound before particles are
 * added, because those functions take no world and act on whatever was bound last. The world's
 * vectors must keep their storage until the pool is unbound or another is bound.
 */
#include "world.h"

namespace game_test {

World::World(int32_t width_, int32_t height_, int32_t capacity)
    : width(width_),
      height(height_),
      cells(static_cast<size_t>(width_) * height_, 0u),
      records(capacity, Particle{}),
      freeSlots(capacity) {
  // Entry i holds slot i, so every slot starts free.
  for (int32_t i = 0; i < capacity; ++i) freeSlots[i] = i;
}

void World::Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) At(x, y) = value;
}

void World::Bind() {
  const TerrainSize size{static_cast<int16_t>(width), static_cast<int16_t>(height)};
  InitParticleSystem(records.data(), static_cast<int32_t>(records.size()), freeSlots.data(),
                     Grid(), 0.27f, &size);
}

Particle MakeParticle(float x, float y, float vx, float vy, float bounce, float drag,
                      int32_t explosive, int32_t life) {
  Particle p{};
  p.X = x;
  p.Y = y;
  p.VX = vx;
  p.VY = vy;
  p.Bounce = bounce;
  p.Drag = drag;
  p.Explosive = explosive;
  p.Life = life;
  return p;
}

Force MakeForce(int16_t kind, float x, float y, float strength, int32_t life) {
  Force f{};
  f.X = x;
  f.Y = y;
  f.Kind = kind;
  f.Strength = strength;
  f.Life = life;
  return f;
}

// The given world must be the bound one: the cell is cleared in it, but the particle goes to the
// bound pool.
void DropBomb(World& world, int32_t x, int32_t y, float vx, float vy) {
  world.At(x, y) = 0;
  const Particle bomb = MakeParticle(static_cast<float>(x), static_cast<float>(y), vx, vy, 0.5f,
                                     1.0f, 1, 400);
  AddParticle(&bomb);
  AdvancePState();
}

void GameTest::SetUp() {
  // Clearing comes before initialising, so forces and updates left by earlier code do not reach
  // this test.
  ClearForcesList();
  InitForcesList();
  ClearBufferUpdate();
  InitBufferUpdate();
  InitGfxMode(1);
}

void GameTest::TearDown() {
  const TerrainSize none{0, 0};
  // A world local to the test body is already destroyed here, so null pointers and zero sizes
  // replace the library's references to its storage.
  InitParticleSystem(nullptr, 0, nullptr, nullptr, 0.0f, &none);
  ClearForcesList();
  InitForcesList();
  ClearBufferUpdate();
}

}  // namespace game_test
