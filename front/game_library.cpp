// The library Game: each export bound on its first call, its type from the library's header.
#include "game_library.h"

namespace skarrow {

// Forwards calls to the library through a table of cached addresses. Each wrapper goes through
// Bind to Address, which opens the library and looks the function up only while its table entry is
// null. Errors pass up to the caller, where IsBindFailure tells a binding error, which ends the
// run, from one that costs RenderFrame a single frame.
bool IsBindFailure(const platform::RuntimeError& error) {
  return error.Number() == platform::error::kDllLoad ||
         error.Number() == platform::error::kEntryPoint;
}

GameLibrary::GameLibrary(platform::Host& host, std::string path)
    : host_(host), path_(std::move(path)) {}

// If opening or lookup throws, the entry stays null and the next call tries again. The library
// handle is kept once obtained, so a retry after a failed lookup repeats the lookup alone.
void* GameLibrary::Address(Export which, const char* name) {
  if (addresses_[which] == nullptr) {
    if (library_ == nullptr) library_ = host_.OpenLibrary(path_);
    addresses_[which] = host_.FindFunction(library_, name);
  }
  return addresses_[which];
}

// Each call names its export once: the function type comes from the library's header.
#define SKARROW_CALL(name, ...) Bind<decltype(&::name)>(k##name, #name)(__VA_ARGS__)

// The macro's leading :: matters: inside a member function the bare name would find the wrapper
// itself, not the library's declaration.
void GameLibrary::InitParticleSystem(Particle* pool, int32_t capacity, int32_t* freeSlots,
                                     uint8_t* grid, float ignored, const TerrainSize* size) {
  SKARROW_CALL(InitParticleSystem, pool, capacity, freeSlots, grid, ignored, size);
}
void GameLibrary::InitGfxMode(int32_t mode) { SKARROW_CALL(InitGfxMode, mode); }
int32_t GameLibrary::InitForcesList() { return SKARROW_CALL(InitForcesList); }
int32_t GameLibrary::ClearForcesList() { return SKARROW_CALL(ClearForcesList); }
int32_t GameLibrary::InsertForce(const Force* force) { return SKARROW_CALL(InsertForce, force); }
int32_t GameLibrary::ReturnForcesUsed() { return SKARROW_CALL(ReturnForcesUsed); }
void GameLibrary::AddParticle(const Particle* particle) { SKARROW_CALL(AddParticle, particle); }
int32_t GameLibrary::ReturnParticlesUsed() { return SKARROW_CALL(ReturnParticlesUsed); }
int32_t GameLibrary::AdvancePState() { return SKARROW_CALL(AdvancePState); }
void GameLibrary::MovePlayer(uint8_t* grid, PlayerState* state, int32_t width) {
  SKARROW_CALL(MovePlayer, grid, state, width);
}
// Pitches count 4-byte cells, not bytes: the marker box is copied with srcPitch 10 and dstPitch
// kViewWidth.
void GameLibrary::BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX,
                        int32_t dstY, int32_t dstPitch, int32_t srcX, int32_t srcY,
                        int32_t srcPitch) {
  SKARROW_CALL(BltMe, dst, src, width, height, dstX, dstY, dstPitch, srcX, srcY, srcPitch);
}
void GameLibrary::RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight,
                                  int32_t viewLeft, int32_t viewTop, int32_t dstPitch) {
  SKARROW_CALL(RenderParticles, dst, viewWidth, viewHeight, viewLeft, viewTop, dstPitch);
}
void GameLibrary::InitBufferUpdate() { SKARROW_CALL(InitBufferUpdate); }
// FlushTerrainUpdates calls this instead of DoBufferUpdate when the terrain surface is the grid
// itself.
void GameLibrary::ClearBufferUpdate() { SKARROW_CALL(ClearBufferUpdate); }
void GameLibrary::DoBufferUpdate(void* dst) { SKARROW_CALL(DoBufferUpdate, dst); }

#undef SKARROW_CALL

}  // namespace skarrow
