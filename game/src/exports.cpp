// The library's fifteen exports, each a call of the one World of the process on its behalf.
#include <cstdlib>
#include <cstring>

#include "world.h"

namespace {

// The step's settings, from the environment for the tests and measurements of the library as
// the program loads it: GAME_STEP_THREADS, a number from 1 to 64, caps the step's threads
// (otherwise it may use every core this process may run on), and GAME_STEP_AVX=0 keeps the
// force sums on SSE2.
game::WorldConfig ConfigFromEnvironment() {
  game::WorldConfig config;
  config.threads = 0;
  if (const char* text = std::getenv("GAME_STEP_THREADS")) {
    char* end = nullptr;
    const long asked = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && asked >= 1 && asked <= game::kMaxThreads)
      config.threads = static_cast<int32_t>(asked);
  }
  const char* avx = std::getenv("GAME_STEP_AVX");
  if (avx && std::strcmp(avx, "0") == 0) config.vectors = game::VectorWidth::kSse2;
  return config;
}

// Made at the first call, so that loading the library runs nothing and its state starts empty;
// it ends, its threads joined, when the library is unloaded or the process exits.
game::World& TheWorld() {
  static game::World world(ConfigFromEnvironment());
  return world;
}

}  // namespace

extern "C" {

GAME_API void InitParticleSystem(Particle* pool, int32_t capacity, int32_t* freeSlots,
                                 uint8_t* grid, float /*ignored*/, const TerrainSize* size) {
  TheWorld().InitParticleSystem(pool, capacity, freeSlots, grid, *size);
}
GAME_API void InitGfxMode(int32_t mode) { TheWorld().InitGfxMode(mode); }

GAME_API int32_t InitForcesList(void) { return TheWorld().InitForcesList(); }
GAME_API int32_t ClearForcesList(void) { return TheWorld().ClearForcesList(); }
GAME_API int32_t InsertForce(const Force* force) { return TheWorld().InsertForce(*force); }
GAME_API int32_t ReturnForcesUsed(void) { return TheWorld().ReturnForcesUsed(); }

GAME_API void AddParticle(const Particle* particle) { TheWorld().AddParticle(*particle); }
GAME_API int32_t ReturnParticlesUsed(void) { return TheWorld().ReturnParticlesUsed(); }
GAME_API int32_t AdvancePState(void) { return TheWorld().AdvancePState(); }

GAME_API void MovePlayer(uint8_t* grid, PlayerState* state, int32_t width) {
  TheWorld().MovePlayer(grid, *state, width);
}

GAME_API void BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX,
                    int32_t dstY, int32_t dstPitch, int32_t srcX, int32_t srcY,
                    int32_t srcPitch) {
  TheWorld().BltMe(dst, src, width, height, dstX, dstY, dstPitch, srcX, srcY, srcPitch);
}
GAME_API void RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight,
                              int32_t viewLeft, int32_t viewTop, int32_t dstPitch) {
  TheWorld().RenderParticles(dst, viewWidth, viewHeight, viewLeft, viewTop, dstPitch);
}
GAME_API void InitBufferUpdate(void) { TheWorld().InitBufferUpdate(); }
GAME_API void ClearBufferUpdate(void) { TheWorld().ClearBufferUpdate(); }
GAME_API void DoBufferUpdate(void* dst) { TheWorld().DoBufferUpdate(dst); }

}  // extern "C"
