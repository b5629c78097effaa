// The library Game, bound by name: loaded from an absolute path on the first call of any of its
// functions, each function looked up on its own first call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/game.h"
#include "platform/host.h"
#include "platform/runtime_error.h"

namespace skarrow {

// True for the errors of a library that cannot be bound (error 48 or 453): every later call
// fails alike, so they are no passing trouble.
bool IsBindFailure(const platform::RuntimeError& error);

// The library Game, loaded from an absolute path on the first call of any of its functions;
// each function is looked up on its own first call. A missing library raises error 48 and a
// missing function error 453 at that call, every time until the lookup succeeds.
class GameLibrary {
 public:
  GameLibrary(platform::Host& host, std::string path);

  void InitParticleSystem(Particle* pool, int32_t capacity, int32_t* freeSlots, uint8_t* grid,
                          float ignored, const TerrainSize* size);
  void InitGfxMode(int32_t mode);
  int32_t InitForcesList();
  int32_t ClearForcesList();
  int32_t InsertForce(const Force* force);
  int32_t ReturnForcesUsed();
  void AddParticle(const Particle* particle);
  int32_t ReturnParticlesUsed();
  int32_t AdvancePState();
  void MovePlayer(uint8_t* grid, PlayerState* state, int32_t width);
  void BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX, int32_t dstY,
             int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t srcPitch);
  void RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight, int32_t viewLeft,
                       int32_t viewTop, int32_t dstPitch);
  void InitBufferUpdate();
  void ClearBufferUpdate();
  void DoBufferUpdate(void* dst);

 private:
  enum Export {
    kInitParticleSystem,
    kInitGfxMode,
    kInitForcesList,
    kClearForcesList,
    kInsertForce,
    kReturnForcesUsed,
    kAddParticle,
    kReturnParticlesUsed,
    kAdvancePState,
    kMovePlayer,
    kBltMe,
    kRenderParticles,
    kInitBufferUpdate,
    kClearBufferUpdate,
    kDoBufferUpdate,
    kExportCount
  };
  template <typename Function>
  Function Bind(Export which, const char* name) {
    return reinterpret_cast<Function>(Address(which, name));
  }
  void* Address(Export which, const char* name);

  platform::Host& host_;
  std::string path_;
  void* library_ = nullptr;
  std::array<void*, kExportCount> addresses_{};
};

}  // namespace skarrow
