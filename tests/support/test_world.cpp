// The library's small worlds: binding, records and forces.
#include "test_world.h"

namespace support {

// The cells start at zero and entry i of the free stack holds slot i, so the whole pool is free.
// The storage is not handed to the library until Bind.
TestWorld::TestWorld(int32_t width, int32_t height, int32_t capacity,
                     const game::WorldConfig& config)
    : game::World(config),
      Width(width),
      Height(height),
      Cells(static_cast<size_t>(width) * height, 0u),
      Records(capacity, Particle{}),
      FreeSlots(capacity) {
  for (int32_t i = 0; i < capacity; ++i) FreeSlots[i] = i;
  InitGfxMode(GfxMode4Bytes);
}

void TestWorld::Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) At(x, y) = value;
}

// The library receives raw pointers into the vectors, so these must not be resized or destroyed
// while bound. The size is narrowed to 16 bits, which limits each side to 32767 cells.
void TestWorld::Bind() {
  const TerrainSize size{static_cast<int16_t>(Width), static_cast<int16_t>(Height)};
  InitParticleSystem(Records.data(), Capacity(), FreeSlots.data(), Grid(), size);
}

uint32_t TestWorld::NewestReference() const {
  const int32_t live = ReturnParticlesUsed();
  // With three live particles the last slot popped is in entry 2; if that entry holds slot 5, the
  // reference is 6. An empty pool gives 0.
  return live > 0 ? static_cast<uint32_t>(FreeSlots[live - 1]) + 1 : 0;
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

void DropBomb(TestWorld& world, int32_t x, int32_t y, float vx, float vy) {
  // The cell is emptied first so that the bomb does not start inside rock. The world must already
  // be bound.
  world.At(x, y) = 0;
  const Particle bomb = MakeParticle(static_cast<float>(x), static_cast<float>(y), vx, vy, 0.5f,
                                     1.0f, 1, 400);
  world.AddParticle(bomb);
  world.AdvancePState();
}

void InsertGravity(game::World& world) {
  // The constant force carries its pull in X and Y, here 0 across and kGravity in Y; the default
  // life of -1 keeps it for ever.
  world.InsertForce(MakeForce(ForceConstant, 0.0f, kGravity));
}

void InsertPointForces(int32_t count, TestWorld& world, Rng& rng) {
  for (int32_t i = 0; i < count; ++i) {
    Force point{};
    point.Kind = ForcePoint;
    // The order of the draws is part of the workload: swapping them changes every force that a
    // given seed produces.
    point.X = rng.Uniform(0.0f, static_cast<float>(world.Width));
    point.Y = rng.Uniform(0.0f, static_cast<float>(world.Height));
    point.Strength = rng.Uniform(-20.0f, 20.0f);
    point.Life = -1;
    world.InsertForce(point);
  }
}

}  // namespace support
