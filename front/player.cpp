// Player: the steps of the frame that move the player, its aim and the camera.
#include "player.h"

#include <cmath>

#include "conversions.h"
#include "platform/screen.h"

namespace skarrow {

void PlacePlayer(Player& player) {
  player.AimStep = 4.0f;
  player.X = 15.0f;
  player.Y = 10.0f;
  player.Facing = 1;
  player.HalfWidth = 3;
  player.HalfHeight = 5;
  player.VX = 0.0f;
  player.VY = 0.0f;
}

// Y grows downward, so a jump subtracts from VY and aiming up subtracts from the angle.
void MoveWithInput(Player& player, Controls& controls) {
  if (controls.TakeJump()) player.VY = player.VY - 6.0f;
  if (controls.AimUp) player.AimAngle = player.AimAngle - player.AimStep;
  if (controls.AimDown) player.AimAngle = player.AimAngle + player.AimStep;
  // The limit comes after both aim keys, so holding both cancels out, while 88 plus a step of 4
  // gives 92 and is cut to 90.
  if (player.AimAngle > 90) player.AimAngle = 90;
  if (player.AimAngle < -90) player.AimAngle = -90;

  if (controls.WalkRight) player.VX = player.VX + 2.0f;
  if (controls.WalkLeft) player.VX = player.VX - 2.0f;
  if (controls.WalkRight && !controls.WalkLeft) {
    player.LastWalk = 1;
  } else if (controls.WalkLeft && !controls.WalkRight) {
    player.LastWalk = -1;
  } else {
    player.LastWalk = 0;
  }
  // Facing keeps its last value when LastWalk is 0, because AimAndCamera multiplies by it and a 0
  // would put the aim point at the player's own X.
  if (player.LastWalk != 0) player.Facing = player.LastWalk;
}

void PushWhileHeld(const Player& player, const Controls& controls, Force& push,
                   GameLibrary& game) {
  if (!controls.Push) return;
  push.X = player.X;
  push.Y = player.Y;
  push.Life = 1;
  game.InsertForce(&push);
}

// The record is rebuilt from the fields on every call, so nothing left in it carries over.
// Position and velocity are copied back afterwards; the half sizes are not.
void StepPlayer(Player& player, GameLibrary& game, uint8_t* grid, int32_t width) {
  player.Record = PlayerState{player.X,
                              player.Y,
                              player.VX,
                              player.VY,
                              static_cast<float>(player.HalfWidth),
                              static_cast<float>(player.HalfHeight)};
  game.MovePlayer(grid, &player.Record, width);
  player.X = player.Record.X;
  player.Y = player.Record.Y;
  player.VX = player.Record.VX;
  player.VY = player.Record.VY;
}

void AimAndCamera(Player& player, Camera& camera) {
  const double radians = DegreesToRadians(player.AimAngle);
  // At the start position (15, 10), angle 0 and facing 1, this gives the aim point (50, 10). Only
  // X is mirrored, so up stays up whichever way the player faces.
  player.AimX = round32(std::cos(radians) * 35 * player.Facing + player.X);
  player.AimY = round32(std::sin(radians) * 35 + player.Y);
  camera.X = round32(player.X - platform::Screen::kWidth / 2.0);
  camera.Y = round32(player.Y - platform::Screen::kHeight / 2.0);
}

// Halving comes before the limit: 6 becomes 3, then 2. With a walk key adding 2 each step from
// rest, and nothing else changing VX, it goes 1, 1.5, 1.75 and so on towards 2.
void DampWalk(Player& player) {
  player.VX = player.VX / 2;
  if (player.VX > 2) player.VX = 2;
  if (player.VX < -2) player.VX = -2;
}

}  // namespace skarrow
