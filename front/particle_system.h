// Particle system: the emitters, the only source of particles (the weapon's bursts and the
// fountain), and the free-slot list that the particle pool is bound to.
#pragma once

#include <cstdint>

#include "declarations.h"

namespace skarrow {

// The emitter that the weapon fires.
inline constexpr int32_t kWeaponEmitter = 0;

// FreeSlots(i) = i for every slot.
void SetupParticles(State& state);

// The weapon: bursts of one particle on average along the aim, 7 pixels a step.
void DefineWeapon(State& state);
// While the left button or the fire key is held, a burst of the weapon from the player along
// the aim, carrying the player's velocity. Its shots explode unless inert shots are on.
void FireWhileHeld(State& state);

// A burst of EmitterDefs(emitter) from (x, y), carrying the velocity (vx, vy); aim in degrees,
// facing 1 right or -1 left. Draws 1 + 2 x count random numbers, whether or not the pool has room.
void FireWeapon(State& state, int32_t emitter, float x, float y, float vx, float vy, float aim,
                int16_t facing);

// One harmless particle straight up from the fixed point (320, 240); three random draws.
void EmitFountain(State& state);

}  // namespace skarrow
