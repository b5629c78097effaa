// The emitters with a scripted random source: how many numbers each draws, the burst sizes,
// the launch angles and the values the particles carry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "emitters.h"
#include "program.h"

namespace skarrow::testing {
namespace {

class Emitters : public ::testing::Test {
 protected:
  Emitters() : program_(MakeBitmap(640, 480)) {
    program_.Start();
    program_.Machine().SetRandom([this] {
      ++draws_;
      return next_;
    });
  }
  State& S() { return program_.Shared(); }

  // The particles that emit() adds. Records of earlier particles are marked dead first, which
  // the library never reads back from the pool outside a step.
  std::vector<Particle> Emitted(const std::function<void()>& emit) {
    for (Particle& p : S().Emitters.Pool) p.Life = 0;
    emit();
    std::vector<Particle> added;
    for (const Particle& p : S().Emitters.Pool) {
      if (p.Life != 0) added.push_back(p);
    }
    return added;
  }

  static double LaunchDegrees(const Particle& p, float vx, float vy) {
    return std::atan2(p.VY - vy, p.VX - vx) * 180 / std::numbers::pi;
  }

  Program program_;
  float next_ = 0.5f;
  int32_t draws_ = 0;
};

TEST_F(Emitters, BurstSizeRoundsHalvesToEvenAndFixesTheDraws) {
  struct Case {
    float r;
    int32_t particles;
  };
  const Case cases[] = {{0.0f, 0},    {0.25f, 0}, {0.2501f, 1}, {0.5f, 1},
                        {0.7499f, 1}, {0.75f, 2}, {0.999f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    const int32_t before = S().Game.ReturnParticlesUsed();
    next_ = c.r;
    draws_ = 0;
    FireWeapon(S().Emitters, S().Game, S().Host, kWeaponEmitter, 100, 100, 0, 0, 0, 1);
    EXPECT_EQ(S().Game.ReturnParticlesUsed() - before, c.particles);
    EXPECT_EQ(draws_, 1 + 2 * c.particles);
  }
}

TEST_F(Emitters, WeaponLaunchesAlongOrAgainstTheAimOrAFixedDirection) {
  struct Case {
    float direction, aim;
    int16_t facing;
    double degrees;
  };
  const Case cases[] = {
      {kAlongAim, 30, 1, 30},     {kAlongAim, 30, -1, 150}, {kAgainstAim, 30, 1, -150},
      {kAgainstAim, 30, -1, -30}, {45, 30, 1, 45},          {45, -60, -1, 45},
  };
  EmitterDef& e = S().Emitters.Defs[7];
  e = S().Emitters.Defs[kWeaponEmitter];
  e.AngleSpread = 0;
  e.SpeedSpread = 0;
  e.CountSpread = 0;  // one particle a burst
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.direction << " " << c.aim << " " << c.facing);
    e.Direction = c.direction;
    const std::vector<Particle> added =
        Emitted([&] { FireWeapon(S().Emitters, S().Game, S().Host, 7, 100, 50, 2.0f, -1.0f, c.aim, c.facing); });
    ASSERT_EQ(added.size(), 1u);
    const Particle& p = added[0];
    EXPECT_NEAR(LaunchDegrees(p, 2.0f, -1.0f), c.degrees, 1e-3);
    // The launch speed, with the player's velocity added on top.
    EXPECT_NEAR(std::hypot(p.VX - 2.0f, p.VY + 1.0f), 7.0, 1e-5);
  }
}

TEST_F(Emitters, OneShotIsExactToTheBit) {
  // Aim 17 facing left, r2 0.8 and r3 0.7: the angle 180 - 18.6, speed 7.2. Worked out apart
  // from the program, in double precision with every stored step rounded to a 32-bit float.
  // Each of pi taken at full precision, the radians kept as a double, or the sums done in
  // single precision moves at least one of the two results.
  program_.Machine().SetRandomSequence({0.5f, 0.8f, 0.7f});
  const std::vector<Particle> added =
      Emitted([&] { FireWeapon(S().Emitters, S().Game, S().Host, kWeaponEmitter, 100, 50, 2.0f, -1.0f, 17.0f, -1); });
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].VX, -4.83979845f);
  EXPECT_EQ(added[0].VY, 1.24881184f);
}

TEST_F(Emitters, WeaponParticlesCarryTheEmittersValues) {
  next_ = 0.5f;  // one particle, straight along the aim, at the mean speed
  const std::vector<Particle> live = Emitted([&] {
    FireWeapon(S().Emitters, S().Game, S().Host, kWeaponEmitter, 100.5f, 50.25f, 0, 0, 0, 1);
    S().Emitters.Defs[kWeaponEmitter].Explosive = 1;
    FireWeapon(S().Emitters, S().Game, S().Host, kWeaponEmitter, 100.5f, 50.25f, 0, 0, 0, 1);
  });
  ASSERT_EQ(live.size(), 2u);
  for (const Particle& p : live) {
    EXPECT_FLOAT_EQ(p.X, 100.5f);
    EXPECT_FLOAT_EQ(p.Y, 50.25f);
    EXPECT_FLOAT_EQ(p.VX, 7.0f);
    EXPECT_NEAR(p.VY, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(p.Bounce, 0.2f);
    EXPECT_FLOAT_EQ(p.Reserved1, 1.0f);
    EXPECT_FLOAT_EQ(p.Drag, 1.0f);
    EXPECT_EQ(p.Life, 400);
  }
  EXPECT_EQ(live[0].Explosive + live[1].Explosive, 1);
  EXPECT_THROW(FireWeapon(S().Emitters, S().Game, S().Host, 500, 0, 0, 0, 0, 0, 1), platform::RuntimeError);
}

TEST_F(Emitters, FountainSendsOneParticleUpFromItsFixedPoint) {
  struct Case {
    float r;
    double degrees, speed;
    int32_t life;
  };
  const Case cases[] = {
      {0.0f, -95.5, 8.0, 1000}, {0.5f, -90.0, 8.5, 1250}, {0.999f, -84.511, 8.999, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    next_ = c.r;
    draws_ = 0;
    const std::vector<Particle> live = Emitted([&] { EmitFountain(S().Game, S().Host); });
    EXPECT_EQ(draws_, 3);
    ASSERT_EQ(live.size(), 1u);
    const Particle& p = live[0];
    EXPECT_FLOAT_EQ(p.X, 320.0f);
    EXPECT_FLOAT_EQ(p.Y, 240.0f);
    EXPECT_NEAR(LaunchDegrees(p, 0, 0), c.degrees, 1e-3);
    EXPECT_NEAR(std::hypot(p.VX, p.VY), c.speed, 1e-4);
    EXPECT_EQ(p.Life, c.life);
    EXPECT_EQ(p.Explosive, 0);
    EXPECT_FLOAT_EQ(p.Bounce, 0.05f);
    EXPECT_FLOAT_EQ(p.Drag, 1.0f);
  }
}

TEST_F(Emitters, AFullPoolChangesNoDraws) {
  // The pool keeps one slot back: 2999 particles fill it.
  for (int32_t i = 0; i < kPoolCapacity; ++i) EmitFountain(S().Game, S().Host);
  ASSERT_EQ(S().Game.ReturnParticlesUsed(), kPoolCapacity - 1);
  next_ = 0.75f;
  draws_ = 0;
  FireWeapon(S().Emitters, S().Game, S().Host, kWeaponEmitter, 100, 100, 0, 0, 0, 1);
  EmitFountain(S().Game, S().Host);
  EXPECT_EQ(draws_, 5 + 3);
  EXPECT_EQ(S().Game.ReturnParticlesUsed(), kPoolCapacity - 1);
}

}  // namespace
}  // namespace skarrow::testing
