// Emitters: particle templates built from random draws and handed to the library, which copies
// each into a free slot of the pool or drops it when the pool is full.
#include "emitters.h"

#include <cmath>

#include "conversions.h"

namespace skarrow {

namespace {

// Turns an emitter's means and spreads into particles, each value being mean - spread + 2 x draw x
// spread. SetupParticles and DefineWeapon fill the record first; FireWhileHeld then updates the
// weapon's explosive flag and, if a fire control is down, calls FireWeapon, which draws a count,
// then an angle through LaunchAngle and a speed per particle. EmitFountain uses no emitter record.
constexpr int32_t kWeaponLife = 400;

// The launch angle of one weapon particle, in degrees; each step is kept as a 32-bit float.
float LaunchAngle(const EmitterDef& emitter, float aim, int16_t facing, float r2) {
  const double spread = emitter.AngleSpread;
  // A Direction other than the two markers is a fixed angle in degrees, so aim and facing play no
  // part.
  if (emitter.Direction != kAlongAim && emitter.Direction != kAgainstAim) {
    return static_cast<float>((emitter.Direction - spread) + 2.0 * r2 * spread);
  }
  float angle = static_cast<float>((aim - spread) + 2.0 * r2 * spread);
  // Facing left mirrors the angle across the vertical: aim 30, spread 2 and a draw of 0.75 give
  // 31, then 149; against the aim that becomes -31.
  if (facing == -1) angle = static_cast<float>(180.0 - angle);
  if (emitter.Direction == kAgainstAim) angle = static_cast<float>(angle - 180.0);
  return angle;
}

}  // namespace

void SetupParticles(Emitters& emitters) {
  for (int32_t i = 0; i < kPoolCapacity; ++i) emitters.FreeSlots[i] = i;
}

void FireWeapon(const Emitters& emitters, GameLibrary& game, platform::Host& host,
                int32_t emitter, float x, float y, float vx, float vy, float aim, int16_t facing) {
  if (emitter < 0 || emitter >= kEmitterCount) {
    throw platform::RuntimeError(platform::error::kSubscript, "Subscript out of range");
  }
  const EmitterDef& e = emitters.Defs[emitter];

  const float r1 = host.Random();
  // With the weapon's mean 1 and spread 1, a draw of 0.1 gives 0.2 and so no particle, 0.5 gives
  // one, and 0.9 gives 1.8 and so two. A count of zero or less skips the loop.
  const int32_t count =
      round32((static_cast<double>(e.CountMean) - e.CountSpread) + 2.0 * r1 * e.CountSpread);

  Particle particle{};
  for (int32_t n = 0; n < count; ++n) {
    particle.X = x;
    particle.Y = y;
    // The angle is drawn before the speed; swapping them would give other bursts from the same
    // random sequence.
    const float radians = DegreesToRadians(LaunchAngle(e, aim, facing, host.Random()));
    const float r3 = host.Random();
    const float speed = static_cast<float>((static_cast<double>(e.SpeedMean) - e.SpeedSpread) +
                                           2.0 * r3 * e.SpeedSpread);
    particle.VX = static_cast<float>(speed * std::cos(static_cast<double>(radians)) + vx);
    particle.VY = static_cast<float>(speed * std::sin(static_cast<double>(radians)) + vy);
    particle.Bounce = e.Bounce;
    particle.Reserved1 = e.Reserved1;
    particle.Drag = e.Drag;
    particle.Explosive = e.Explosive;
    particle.Life = kWeaponLife;
    game.AddParticle(&particle);
  }
}

void DefineWeapon(Emitters& emitters) {
  EmitterDef& weapon = emitters.Defs[kWeaponEmitter];
  weapon.SpeedMean = 7.0f;
  weapon.SpeedSpread = 0.5f;
  weapon.Direction = kAlongAim;
  weapon.AngleSpread = 2.0f;
  weapon.CountMean = 1.0f;
  weapon.CountSpread = 1.0f;
  weapon.Bounce = 0.2f;
  weapon.Reserved1 = 1.0f;
  weapon.Drag = 1.0f;
  weapon.Explosive = 0;
}

void FireWhileHeld(Emitters& emitters, const Controls& controls, const Player& player,
                   GameLibrary& game, platform::Host& host) {
  // Set on each call, firing or not, so it replaces the 0 from DefineWeapon.
  emitters.Defs[kWeaponEmitter].Explosive = controls.InertShots ? 0 : 1;
  if (controls.LeftButton || controls.Fire) {
    FireWeapon(emitters, game, host, kWeaponEmitter, player.X, player.Y, player.VX, player.VY,
               player.AimAngle, player.Facing);
  }
}

void EmitFountain(GameLibrary& game, platform::Host& host) {
  Particle particle{};
  particle.X = 320.0f;
  particle.Y = 240.0f;
  const float offset = static_cast<float>(host.Random() * 11.0 - 5.5);
  // Y grows downwards, so -90 degrees is up: a draw of 0.5 aims straight up, a draw of 0 leans 5.5
  // degrees left.
  const float radians = DegreesToRadians(offset - 90.0);
  const float speed = static_cast<float>(host.Random() + 8.0);
  particle.VX = static_cast<float>(std::cos(static_cast<double>(radians)) * speed);
  particle.VY = static_cast<float>(std::sin(static_cast<double>(radians)) * speed);
  particle.Drag = 1.0f;
  particle.Explosive = 0;
  particle.Bounce = 0.05f;
  particle.Life = round32(host.Random() * 500.0 + 1000.0);
  game.AddParticle(&particle);
}

}  // namespace skarrow
