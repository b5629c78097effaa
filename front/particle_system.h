// Particle system: the emitters, the only source of particles (the weapon's bursts and the
// fountain), and the free-slot list that the particle pool is bound to.
#pragma once

#include <cstdint>

#include "declarations.h"

namespace skarrow {

// FreeSlots(i) = i for every slot.
void SetupParticles(State& state);

// A burst of EmitterDefs(emitter) from (x, y), carrying the velocity (vx, vy); aim in degrees,
// facing 1 right or -1 left. Draws 1 + 2 x count random numbers, whether or not the pool has room.
void FireWeapon(State& state, int32_t emitter, float x, float y, float vx, float vy, float aim,
                int16_t facing);

// One harmless particle straight up from the fixed point (320, 240); three random draws.
void EmitFountain(State& state);

}  // namespace skarrow
