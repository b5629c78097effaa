// Emitters: owns the particle pool bound to the library, its free-slot list, and the emitters,
// the only source of particles (the weapon's bursts and the fountain).
#pragma once

#include <array>
#include <cstdint>

#include "game/game.h"
#include "game_library.h"
#include "input.h"
#include "platform/host.h"
#include "player.h"

namespace skarrow {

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

inline constexpr int32_t kPoolCapacity = 3000;
inline constexpr int32_t kEmitterCount = 500;

// The library keeps the addresses of Pool and FreeSlots once bound, so the record never moves.
struct Emitters {
  std::array<Particle, kPoolCapacity> Pool{};
  std::array<int32_t, kPoolCapacity> FreeSlots{};
  std::array<EmitterDef, kEmitterCount> Defs{};
  int32_t FountainOn = 0;
};

// The emitter that the weapon fires.
inline constexpr int32_t kWeaponEmitter = 0;

// FreeSlots(i) = i for every slot.
void SetupParticles(Emitters& emitters);

// The weapon: bursts of one particle on average along the aim, 7 pixels a step.
void DefineWeapon(Emitters& emitters);
// While the left button or the fire key is held, a burst of the weapon from the player along
// the aim, carrying the player's velocity. Its shots explode unless inert shots are on.
void FireWhileHeld(Emitters& emitters, const Controls& controls, const Player& player,
                   GameLibrary& game, platform::Host& host);

// A burst of Defs(emitter) from (x, y), carrying the velocity (vx, vy); aim in degrees, facing
// 1 right or -1 left. Draws 1 + 2 x count random numbers, whether or not the pool has room.
void FireWeapon(const Emitters& emitters, GameLibrary& game, platform::Host& host,
                int32_t emitter, float x, float y, float vx, float vy, float aim, int16_t facing);

// One harmless particle straight up from the fixed point (320, 240); three random draws.
void EmitFountain(GameLibrary& game, platform::Host& host);

}  // namespace skarrow
