// A library Game with one planted change in its step: it hands every call to the build's
// library, and in its 100th step a repelling force, as an impact leaves, appears at the
// fountain. A replay verified against it must name the first hash after that step and the
// particle pool.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "game/game.h"

namespace {

// Stands in for the game library by exporting its functions under the same names and passing each
// call, arguments and result unchanged, to the function of that name in the library that Real
// loads. AdvancePState alone does more: it counts its calls and inserts one extra force before the
// 100th step. The count belongs to the process and is not reset by InitParticleSystem or
// InitForcesList, so one process is good for one replay.
constexpr int32_t kPlantedStep = 100;

// The library is opened once, at the first call, and stays open. Looking names up through its
// handle finds the library's functions and not the wrappers of the same names below. A missing
// library or function aborts at once, so a broken set-up cannot pass for a difference in the
// replay.
void* Real(const char* name) {
  static void* library = dlopen(SKARROW_GAME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  void* function = library ? dlsym(library, name) : nullptr;
  if (!function) std::abort();
  return function;
}

// The declaration in game.h supplies the type, so the compiler checks the arguments of each call.
// The name is plain text to it: a misspelled one shows up at run time, when Real aborts.
template <typename Function>
Function* Bound(const char* name) {
  return reinterpret_cast<Function*>(Real(name));
}

int32_t steps = 0;

}  // namespace

extern "C" {

GAME_API void InitParticleSystem(Particle* records, int32_t capacity, int32_t* freeSlots,
                                 uint8_t* grid, float ignored, const TerrainSize* size) {
  Bound<decltype(InitParticleSystem)>("InitParticleSystem")(records, capacity, freeSlots, grid,
                                                            ignored, size);
}

GAME_API int32_t AdvancePState(void) {
  // The count goes up before the comparison, so the first call is step 1 and the force is inserted
  // in call 100 alone.
  if (++steps == kPlantedStep) {
    Force impact{};
    impact.X = 320;
    impact.Y = 240;
    impact.Kind = 2;
    impact.Strength = -30;
    impact.Life = 1;
    // Goes straight to the library's InsertForce, ahead of the step, so that the 100th step itself
    // already runs with the force in the list.
    Bound<decltype(InsertForce)>("InsertForce")(&impact);
  }
  return Bound<decltype(AdvancePState)>("AdvancePState")();
}

GAME_API void InitGfxMode(int32_t mode) { Bound<decltype(InitGfxMode)>("InitGfxMode")(mode); }
GAME_API int32_t InitForcesList(void) {
  return Bound<decltype(InitForcesList)>("InitForcesList")();
}
GAME_API int32_t ClearForcesList(void) {
  return Bound<decltype(ClearForcesList)>("ClearForcesList")();
}
GAME_API int32_t InsertForce(const Force* force) {
  return Bound<decltype(InsertForce)>("InsertForce")(force);
}
GAME_API int32_t ReturnForcesUsed(void) {
  return Bound<decltype(ReturnForcesUsed)>("ReturnForcesUsed")();
}
GAME_API void AddParticle(const Particle* particle) {
  Bound<decltype(AddParticle)>("AddParticle")(particle);
}
GAME_API int32_t ReturnParticlesUsed(void) {
  return Bound<decltype(ReturnParticlesUsed)>("ReturnParticlesUsed")();
}
GAME_API void MovePlayer(uint8_t* grid, PlayerState* state, int32_t width) {
  Bound<decltype(MovePlayer)>("MovePlayer")(grid, state, width);
}
GAME_API void BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX,
                    int32_t dstY, int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t srcPitch) {
  Bound<decltype(BltMe)>("BltMe")(dst, src, width, height, dstX, dstY, dstPitch, srcX, srcY,
                                  srcPitch);
}
GAME_API void RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight, int32_t viewLeft,
                              int32_t viewTop, int32_t dstPitch) {
  Bound<decltype(RenderParticles)>("RenderParticles")(dst, viewWidth, viewHeight, viewLeft, viewTop,
                                                      dstPitch);
}
GAME_API void InitBufferUpdate(void) { Bound<decltype(InitBufferUpdate)>("InitBufferUpdate")(); }
GAME_API void ClearBufferUpdate(void) { Bound<decltype(ClearBufferUpdate)>("ClearBufferUpdate")(); }
GAME_API void DoBufferUpdate(void* dst) { Bound<decltype(DoBufferUpdate)>("DoBufferUpdate")(dst); }

}  // extern "C"
