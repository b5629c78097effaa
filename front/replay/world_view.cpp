// The world as the replay's hash reads it: the grid, the pool, the library's counts, the player.
#include "replay/world_view.h"

namespace skarrow::replay {

WorldView ViewOf(State& state) {
  WorldView world;
  world.Grid = std::span<const uint8_t>(state.Terrain.Grid(), state.Terrain.Bytes());
  world.TerrainWidth = state.Terrain.Size.Width;
  world.TerrainHeight = state.Terrain.Size.Height;
  world.Pool = state.Emitters.Pool;
  world.FreeSlots = state.Emitters.FreeSlots;
  world.ParticlesUsed = state.Game.ReturnParticlesUsed();
  world.ForcesUsed = state.Game.ReturnForcesUsed();
  const Player& player = state.Player;
  world.Player =
      PlayerValues{player.X, player.Y, player.VX, player.VY, player.AimAngle, player.Facing};
  return world;
}

}  // namespace skarrow::replay
