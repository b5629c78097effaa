// The world's hash: XXH3 over each part's bytes as they lie in memory, which is the
// little-endian layout of the records on every machine the game runs on.
#include "replay/world_hash.h"

#include <bit>
#include <cstdio>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace skarrow::replay {

namespace {

// Reduces the world between two frames to a WorldHash and names the first part in which two of
// them differ. HashWorld digests the terrain and the particle data but copies the counts and the
// player's values as they are, so that FirstDifference can print both sides. Equality goes through
// FirstDifference too, so the verdict and the words cannot disagree. Raw bytes are hashed, hence
// the checks here on byte order and record size.
static_assert(std::endian::native == std::endian::little);
// Thirteen words without padding, so that the pool can be hashed as one block.
static_assert(sizeof(Particle) == 13 * 4);

// Nine significant digits tell any two different finite floats apart: 0.1f prints as 0.100000001.
std::string Float(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// Unlike ==, this tells 0 from -0 and finds a NaN equal to itself when the bits match.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

uint64_t HashTerrain(std::span<const uint8_t> grid) {
  return XXH3_64bits(grid.data(), grid.size());
}

WorldHash HashWorld(const WorldView& world) {
  WorldHash hash;
  hash.Terrain = HashTerrain(world.Grid);

  // One running state takes the three pieces without joining them in a buffer. Their order is part
  // of the value: changing it changes every particle hash.
  XXH3_state_t particles;
  XXH3_64bits_reset(&particles);
  XXH3_64bits_update(&particles, world.Pool.data(), world.Pool.size_bytes());
  XXH3_64bits_update(&particles, world.FreeSlots.data(), world.FreeSlots.size_bytes());
  XXH3_64bits_update(&particles, &world.ParticlesUsed, sizeof world.ParticlesUsed);
  hash.Particles = XXH3_64bits_digest(&particles);
  hash.ParticlesUsed = world.ParticlesUsed;

  hash.ForcesUsed = world.ForcesUsed;
  hash.Player = world.Player;
  return hash;
}

bool WorldHash::operator==(const WorldHash& other) const {
  return FirstDifference(*this, other).empty();
}

std::string FirstDifference(const WorldHash& recorded, const WorldHash& replayed) {
  auto both = [](const std::string& a, const std::string& b) {
    return " (" + a + " recorded, " + b + " replayed)";
  };
  if (recorded.Terrain != replayed.Terrain) return "the terrain";
  // The count also goes into the particle digest, so it is compared first; otherwise a differing
  // count would be reported only as differing records.
  if (recorded.ParticlesUsed != replayed.ParticlesUsed) {
    return "the particle pool" + both(std::to_string(recorded.ParticlesUsed) + " live",
                                      std::to_string(replayed.ParticlesUsed) + " live");
  }
  if (recorded.Particles != replayed.Particles) return "the particle pool's records";
  if (recorded.ForcesUsed != replayed.ForcesUsed) {
    return "the forces" + both(std::to_string(recorded.ForcesUsed) + " active",
                               std::to_string(replayed.ForcesUsed) + " active");
  }
  const struct {
    const char* Name;
    float Recorded, Replayed;
  } fields[] = {
      {"X", recorded.Player.X, replayed.Player.X},
      {"Y", recorded.Player.Y, replayed.Player.Y},
      {"horizontal velocity", recorded.Player.VX, replayed.Player.VX},
      {"vertical velocity", recorded.Player.VY, replayed.Player.VY},
      {"aim", recorded.Player.AimAngle, replayed.Player.AimAngle},
  };
  for (const auto& field : fields) {
    if (!SameBits(field.Recorded, field.Replayed)) {
      return std::string("the player's ") + field.Name +
             both(Float(field.Recorded), Float(field.Replayed));
    }
  }
  if (recorded.Player.Facing != replayed.Player.Facing) {
    return "the player's facing" +
           both(std::to_string(recorded.Player.Facing), std::to_string(replayed.Player.Facing));
  }
  return {};
}

}  // namespace skarrow::replay
