/* A headless world on the library Game: a terrain with ground and a floating block, gravity,
 * a few hundred particles (a third of them explosive, which blast craters where they land),
 * stepped 100 times. Prints the live particles and forces and a hash of the terrain and the
 * pool, the same on every machine and in every build. */
#include <skarrow/game.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { kWidth = 320, kHeight = 240, kCapacity = 600, kParticles = 400, kSteps = 100 };

static uint32_t grid[kWidth * kHeight];
static Particle pool[kCapacity];
static int32_t freeSlots[kCapacity];

/* FNV-1a over 64 bits. */
static uint64_t Hash(uint64_t hash, const void* data, size_t size) {
  const uint8_t* bytes = data;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

/* A small generator of its own, so that the world is the same everywhere. */
static uint32_t seed = 12345u;
static float Unit(void) {
  seed = seed * 1664525u + 1013904223u;
  return (float)(seed >> 8) * (1.0f / 16777216.0f);
}

int main(void) {
  /* Rolling ground below row 160 and a block floating in the sky; black is open space. */
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const int ground = y >= 160 + (x / 16) % 5 * 3;
      const int block = x >= 140 && x < 180 && y >= 60 && y < 70;
      grid[y * kWidth + x] = ground ? 0x00806040u : block ? 0x000000FFu : 0;
    }
  }
  for (int32_t i = 0; i < kCapacity; ++i) freeSlots[i] = i;

  const TerrainSize size = {kWidth, kHeight};
  InitGfxMode(GfxMode4Bytes);
  InitBufferUpdate();
  InitForcesList();
  Force gravity;
  memset(&gravity, 0, sizeof gravity);
  gravity.Kind = ForceConstant;
  gravity.Y = 0.27f;
  gravity.Life = -1;
  InsertForce(&gravity);
  InitParticleSystem(pool, kCapacity, freeSlots, (uint8_t*)grid, 0.0f, &size);

  for (int32_t i = 0; i < kParticles; ++i) {
    Particle p;
    memset(&p, 0, sizeof p);
    p.X = 20.0f + 280.0f * Unit();
    p.Y = 10.0f + 40.0f * Unit();
    p.VX = 6.0f * Unit() - 3.0f;
    p.VY = 4.0f * Unit() - 2.0f;
    p.Bounce = 0.6f;
    p.Drag = 0.99f;
    p.Explosive = i % 3 == 0;
    p.Life = 50 + i % 100;
    AddParticle(&p);
  }
  for (int32_t step = 0; step < kSteps; ++step) {
    AdvancePState();
    ClearBufferUpdate(); /* no screen to copy the craters to */
  }

  uint64_t hash = 0xCBF29CE484222325ull;
  hash = Hash(hash, grid, sizeof grid);
  hash = Hash(hash, pool, sizeof pool);
  hash = Hash(hash, freeSlots, sizeof freeSlots);
  printf("%d particles, %d forces, hash %016llx\n", ReturnParticlesUsed(), ReturnForcesUsed(),
         (unsigned long long)hash);
  ClearForcesList();
  return 0;
}
