// The simulation hash: each value is hashed as its own bytes, little-endian, field by field,
// so that no padding byte takes part.
#include "simulation_hash.h"

#include <cstring>

namespace skarrow::testing {

namespace {

class Fnv1a {
 public:
  void Bytes(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ULL;
  }
  template <typename Plain>
  void Add(Plain value) {
    Bytes(&value, sizeof value);
  }
  uint64_t Hash() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ULL;
};

}  // namespace

uint64_t SimulationHash(State& state) {
  // Particle is thirteen words without padding, so its records can be hashed whole.
  static_assert(sizeof(Particle) == 13 * 4);
  Fnv1a hash;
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
