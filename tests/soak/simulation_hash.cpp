// The simulation hash: each value is hashed as its own bytes, little-endian, field by field,
// so that no padding byte takes part.
#include "simulation_hash.h"

#include "fnv1a.h"

namespace skarrow::testing {

uint64_t SimulationHash(State& state) {
  // Particle is thirteen words without padding, so its records can be hashed whole.
  static_assert(sizeof(Particle) == 13 * 4);
  support::Fnv1a hash;
  hash.Bytes(state.Terrain.Grid(), state.Terrain.Bytes());
  hash.Bytes(state.Emitters.Pool.data(), sizeof state.Emitters.Pool);
  hash.Bytes(state.Emitters.FreeSlots.data(), sizeof state.Emitters.FreeSlots);
  hash.Add(state.Game.ReturnParticlesUsed());
  hash.Add(state.Game.ReturnForcesUsed());
  for (const float value :
       {state.Player.X, state.Player.Y, state.Player.VX, state.Player.VY, state.Player.AimAngle}) {
    hash.Add(value);
  }
  hash.Add(state.Player.Facing);
  return hash.Hash();
}

}  // namespace skarrow::testing
