// The world's hash: one value for each part of the simulation's state, taken between frames, so
// that two runs that part ways are told apart and the first part that differs can be named.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/game.h"

namespace skarrow::replay {

// The player's values that take part in the world: position, velocity, aim and facing.
struct PlayerValues {
  float X = 0, Y = 0, VX = 0, VY = 0;
  float AimAngle = 0;
  int16_t Facing = 0;
};

// What the hash reads: the front's view of the world between two frames.
struct WorldView {
  std::span<const uint8_t> Grid;  // the terrain grid, four bytes a cell
  int16_t TerrainWidth = 0;
  int16_t TerrainHeight = 0;
  std::span<const Particle> Pool;
  std::span<const int32_t> FreeSlots;
  int32_t ParticlesUsed = 0;
  int32_t ForcesUsed = 0;
  PlayerValues Player;
};

struct WorldHash {
  uint64_t Terrain = 0;    // every byte of the grid
  uint64_t Particles = 0;  // every pool record, the free-slot array and the live count
  int32_t ParticlesUsed = 0;
  // The library's force lists are not readable through its exports: their count stands for
  // them, and a force that differs shows in the particles and the player a step later.
  int32_t ForcesUsed = 0;
  PlayerValues Player;  // as they are

  // Bit for bit, floats included.
  bool operator==(const WorldHash& other) const;
};

// A fast 64-bit hash of the grid alone: the terrain's identity in a replay's header.
uint64_t HashTerrain(std::span<const uint8_t> grid);

WorldHash HashWorld(const WorldView& world);

// The first part in which two hashes differ, in words ("the terrain", "the particle pool (812
// live recorded, 813 replayed)", "the player's X (103.5 recorded, 103.25 replayed)"), or
// empty when they are equal. Floats compare bit for bit.
std::string FirstDifference(const WorldHash& recorded, const WorldHash& replayed);

}  // namespace skarrow::replay
