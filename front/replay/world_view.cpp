// The world as the replay's hash reads it: the grid, the pool, the library's counts, the player.
#include "replay/world_view.h"

namespace skarrow::replay {

WorldView ViewOf(State& state) {
  WorldView world;
  world.Grid = std::span<const uint8_t>(state.TerrainBytes.data(), state.TerrainBytes.size());
  world.TerrainWidth = state.GridSize.Width;
  world.TerrainHeight = state.GridSize.Height;
  world.Pool = state.ParticlePool;
  world.FreeSlots = state.FreeSlots;
  world.ParticlesUsed = state.Game.ReturnParticlesUsed();
  world.ForcesUsed = state.Game.ReturnForcesUsed();
  world.Player = PlayerValues{state.PlayerX,  state.PlayerY,  state.PlayerVX,
                              state.PlayerVY, state.AimAngle, state.Facing};
  return world;
}

}  // namespace skarrow::replay
