// The simulation hash: each value is hashed as its own bytes, little-endian, field by field,
// so that no padding byte takes part.
#include "simulation_hash.h"

#include "fnv1a.h"

namespace skarrow::testing {

uint64_t SimulationHash(State& state) {
  // Particle is thirteen words without padding, so its records can be hashed whole.
  static_assert(sizeof(Particle) == 13 * 4);
  support::Fnv1a hash;
  hash.Bytes(state.TerrainBytes.data(), state.TerrainBytes.size());
  hash.Bytes(state.ParticlePool.data(), sizeof state.ParticlePool);
  hash.Bytes(state.FreeSlots.data(), sizeof state.FreeSlots);
  hash.Add(state.Game.ReturnParticlesUsed());
  hash.Add(state.Game.ReturnForcesUsed());
  for (const float value :
       {state.PlayerX, state.PlayerY, state.PlayerVX, state.PlayerVY, state.AimAngle}) {
    hash.Add(value);
  }
  hash.Add(state.Facing);
  return hash.Hash();
}

}  // namespace skarrow::testing
