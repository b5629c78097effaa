// Player: owns the player (position, velocity, size, facing, aim) and the camera that follows
// it, and moves them a step each frame.
#pragma once

#include <cstdint>

#include "game/game.h"
#include "game_library.h"
#include "input.h"

namespace skarrow {

struct Player {
  float X = 0, Y = 0, VX = 0, VY = 0;
  int16_t HalfWidth = 0, HalfHeight = 0;
  int16_t Facing = 0;
  float AimAngle = 0;  // degrees, -90 (up) to 90 (down)
  float AimStep = 0;
  int32_t AimX = 0, AimY = 0;  // the aim point
  int16_t LastWalk = 0;        // 1 right, -1 left, 0 neither or both
  PlayerState Record{};        // the player as handed to the library's MovePlayer
};

// The top-left corner of the view the camera wants, before it is kept inside the terrain.
struct Camera {
  int32_t X = 0, Y = 0;
};

// Start-up: the player at (15, 10) facing right, aiming ahead, at rest.
void PlacePlayer(Player& player);
// Jump, aim and walk from the controls. Facing follows a walk key only while it is the only
// one held.
void MoveWithInput(Player& player, Controls& controls);
// While its key is held, a repelling point force at the player for one step.
void PushWhileHeld(const Player& player, const Controls& controls, Force& push,
                   GameLibrary& game);
// The library moves the player one step against the terrain, through the player record.
void StepPlayer(Player& player, GameLibrary& game, uint8_t* grid, int32_t width);
// The aim point lies 35 pixels from the player along the aim, mirrored in x by the facing;
// the camera centres the view on the player.
void AimAndCamera(Player& player, Camera& camera);
// The walk's damping: half the speed across, at most 2 pixels a step either way.
void DampWalk(Player& player);

}  // namespace skarrow
