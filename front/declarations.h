// Declarations: the state that the program's modules share, in one record that a test or a
// benchmark can create afresh, the library Game bound by name, and the checked conversions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "input.h"
#include "options.h"
#include "platform/platform.h"

namespace skarrow {

// Float-to-integer conversions: nearest, halves to even, error 6 when the result does not fit.
int16_t round16(double value);
int32_t round32(double value);
// Integer results that must fit a narrower type: error 6 otherwise.
int16_t checked16(int64_t value);
int32_t checked32(int64_t value);
// Degrees to radians with the program's own value of pi, rounded to a 32-bit float.
float DegreesToRadians(double degrees);

platform::RuntimeError OverflowError();

// The object behind a handle that may not have been created (or was lost in a failed rebuild);
// error 91 instead of a null access.
template <typename Object>
Object& Existing(const std::shared_ptr<Object>& object) {
  if (!object) {
    throw platform::RuntimeError(platform::error::kObjectNotSet,
                                 "Object variable or With block variable not set");
  }
  return *object;
}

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

// The terrain grid's memory: cell (x, y) at byte 4 * (x + y * width), bytes blue, green, red,
// spare. It is the terrain surface's own memory, taken once at start-up, so the screen's picture
// and the simulated terrain are one copy. The library keeps its address from the binding on, so
// the grid never moves or changes size after; surfaces made anew lie over it, and the shutdown
// frees it once the library is done with it.
class TerrainGrid {
 public:
  // Error 10 when the grid was sized before, even if it was freed since.
  void Adopt(std::shared_ptr<platform::PixelMemory> memory);
  void Release();

  const std::shared_ptr<platform::PixelMemory>& Memory() const { return memory_; }
  uint8_t* data() { return memory_ ? reinterpret_cast<uint8_t*>(memory_->Data()) : nullptr; }
  const uint8_t* data() const {
    return memory_ ? reinterpret_cast<const uint8_t*>(memory_->Data()) : nullptr;
  }
  size_t size() const { return memory_ ? 4 * memory_->Size() : 0; }
  uint8_t& operator[](size_t index) { return data()[index]; }
  const uint8_t& operator[](size_t index) const { return data()[index]; }

 private:
  std::shared_ptr<platform::PixelMemory> memory_;
  bool sized_ = false;
};

// A burst emitter: speeds in pixels per step, angles in degrees.
struct EmitterDef {
  float SpeedMean = 0;
  float SpeedSpread = 0;
  float Direction = 0;  // or kAlongAim / kAgainstAim
  float AngleSpread = 0;
  float CountMean = 0;
  float CountSpread = 0;
  float Bounce = 0;
  float Reserved1 = 0;
  float Drag = 0;
  int32_t Explosive = 0;
};
inline constexpr float kAlongAim = 32767.0f;
inline constexpr float kAgainstAim = -32767.0f;

// How the process ends. Status 1 always means that Error.log holds the error's number and
// description (and one line on standard error points there); every other failed end, whether the
// log cannot be written, the input object cannot be created, the window system cannot be
// reached or the command line is not understood, ends with 2 and says why on standard error only.
inline constexpr int32_t kExitQuit = 0;
inline constexpr int32_t kExitLoggedError = 1;
inline constexpr int32_t kExitUnlogged = 2;

// The view, which fills the display mode: 640 x 480 pixels.
inline constexpr int32_t kViewWidth = 640;
inline constexpr int32_t kViewHeight = 480;
// The constant force on every particle, and the value bound with the pool.
inline constexpr float kGravity = 0.27f;

inline constexpr int32_t kPoolCapacity = 3000;
inline constexpr int32_t kEmitterCount = 500;
inline constexpr int32_t kMouseBufferItems = 15;

// Everything the program keeps for the whole run. The library keeps the addresses of
// ParticlePool, FreeSlots and TerrainBytes once bound, so a State never moves: it lives on the
// heap behind the window that owns it.
struct State {
  explicit State(platform::Platform& platform, Options settings = {});
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  platform::Platform& Platform;
  platform::Host& HostServices;
  const Options Settings;  // from the command line
  GameLibrary Game;

  // Player, aim, cursor and view.
  float PlayerX = 0, PlayerY = 0, PlayerVX = 0, PlayerVY = 0;
  int16_t PlayerHalfWidth = 0, PlayerHalfHeight = 0;
  int16_t Facing = 0;
  float AimAngle = 0;
  float AimStep = 0;
  int32_t AimX = 0, AimY = 0;
  int32_t CameraX = 0, CameraY = 0;
  int32_t ViewWidth = 0, ViewHeight = 0;
  int32_t FrameRate = 0;
  bool GameRunning = false;
  int32_t FountainOn = 0;
  float Gravity = 0;

  // The controls, written only by the input handler at the pump points.
  skarrow::Controls Controls;

  // Display objects and the terrain.
  std::shared_ptr<platform::DirectDraw> Display;
  std::shared_ptr<platform::Surface> PrimarySurface;
  std::shared_ptr<platform::Surface> BackBuffer;
  std::shared_ptr<platform::Surface> SpriteSurface;
  std::shared_ptr<platform::Surface> TerrainSurface;
  TerrainGrid TerrainBytes;
  TerrainSize GridSize{};  // of TerrainBytes, in cells; bound with it
  int32_t ScreenWidth = 0, ScreenHeight = 0;

  // Particle memory bound to the library, and the emitters.
  std::array<Particle, kPoolCapacity> ParticlePool{};
  std::array<int32_t, kPoolCapacity> FreeSlots{};
  std::array<EmitterDef, kEmitterCount> EmitterDefs{};
  PlayerState PlayerRecord{};  // the player as handed to the library's MovePlayer

  // The run-time error that ended the run, if one did.
  std::optional<platform::RuntimeError> PendingError;
};

}  // namespace skarrow
