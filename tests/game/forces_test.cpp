// The force field: the sum at a point, lifetimes, the pending list and its splice.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game_test.h"

namespace game_test {
namespace {

// The acceleration a particle at rest with no drag picks up in one step is the force sum there.
struct Sample {
  float vx;
  float vy;
};
Sample ParticleSample(TestWorld& world, float x, float y) {
  world.Records.assign(world.Records.size(), Particle{});
  world.Bind();
  const Particle p = MakeParticle(x, y, 0.0f, 0.0f);
  world.AddParticle(p);
  world.AdvancePState();
  return {world.Records[0].VX, world.Records[0].VY};
}

TEST(Forces, PointAndConstantForcesSumAtAPoint) {
  struct Row {
    const char* name;
    Force force;
    float x, y;
    float divisor;  // 1 is a particle, 5 the player
    float ax, ay;  // as single-precision arithmetic gives them, to the bit
  };
  const Row rows[] = {
      {"repel -30 at distance 10", MakeForce(ForcePoint, 20, 30, -30), 30, 30, 1, 0.3f, 0},
      {"repel -30 at distance 10, player", MakeForce(ForcePoint, 20, 30, -30), 30, 30, 5,
       0.0600000024f, 0},
      {"repel -30 at distance 1 counts 9", MakeForce(ForcePoint, 29, 30, -30), 30, 30, 1,
       1.11111116f, 0},
      {"off the axes, where double precision differs in the last bit",
       MakeForce(ForcePoint, 20, 30, -30), 31.48f, 30.44f, 1, 0.227133512f, 0.0087054763f},
      {"attract +30 along y", MakeForce(ForcePoint, 30, 20, 30), 30, 30, 1, 0, -0.3f},
      {"centre on the point", MakeForce(ForcePoint, 30, 30, -300), 30, 30, 1, 0, 0},
      {"gravity", MakeForce(ForceConstant, 0, 0.27f), 30, 30, 1, 0, 0.27f},
      {"gravity on the player in full", MakeForce(ForceConstant, 0, 0.27f), 30, 30, 5, 0, 0.27f},
      {"unknown kind", MakeForce(7, 1, 1, 50), 30, 30, 1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWorld world(64, 64);
    world.Bind();
    world.InsertForce(row.force);
    world.AdvancePState();  // splices the force in
    EXPECT_EQ(world.ReturnForcesUsed(), 1);
    float ax, ay;
    if (row.divisor == 1) {
      const Sample s = ParticleSample(world, row.x, row.y);
      ax = s.vx;
      ay = s.vy;
    } else {
      PlayerState player{row.x, row.y, 0, 0, 3, 5};
      world.MovePlayer(world.Grid(), player, world.Width);
      ax = player.VX;
      ay = player.VY;
    }
    EXPECT_EQ(ax, row.ax);
    EXPECT_EQ(ay, row.ay);
  }
}

// Counts after each step for a force inserted before the first step.
TEST(Forces, LifeCountsStepsOfAction) {
  struct Row {
    int32_t life;
    std::vector<int32_t> countsAfterSteps;
  };
  const Row rows[] = {
      {4, {1, 1, 1, 1, 0}},
      {1, {1, 0}},
      {0, {1, 0}},
      {-1, {1, 1, 1, 1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("life " + std::to_string(row.life));
    game::World world;
    const Force f = MakeForce(ForceConstant, 1, 0, 0, row.life);
    EXPECT_NE(world.InsertForce(f), 0);
    EXPECT_EQ(world.ReturnForcesUsed(), 0) << "a pending force is not counted";
    std::vector<int32_t> counts;
    for (size_t i = 0; i < row.countsAfterSteps.size(); ++i) {
      EXPECT_EQ(world.AdvancePState(), -1) << "the pool is empty";
      counts.push_back(world.ReturnForcesUsed());
    }
    EXPECT_EQ(counts, row.countsAfterSteps);
  }
}

// Forces that expire side by side are all released and the survivors still act.
TEST(Forces, NeighboursExpiringTogetherLeaveTheListIntact) {
  TestWorld world(128, 64);
  world.Bind();
  const Force forces[] = {
      MakeForce(ForceConstant, 0, 0.5f, 0, -1),  // oldest: stays at the end
      MakeForce(ForceConstant, 1, 0, 0, 1),
      MakeForce(ForceConstant, 2, 0, 0, 1),
      MakeForce(ForceConstant, 4, 0, 0, 3),  // newest: first on the list
  };
  for (const Force& f : forces) world.InsertForce(f);
  const Particle p = MakeParticle(2, 2, 0, 0);
  world.AddParticle(p);

  struct Expect {
    int32_t count;
    float vx, vy;
  };
  const Expect steps[] = {{4, 7, 0.5f}, {2, 11, 1.0f}, {2, 15, 1.5f}, {1, 15, 2.0f}};
  for (const Expect& e : steps) {
    world.AdvancePState();
    EXPECT_EQ(world.ReturnForcesUsed(), e.count);
    EXPECT_EQ(world.Records[0].VX, e.vx);
    EXPECT_EQ(world.Records[0].VY, e.vy);
  }
}

// Forces inserted after a step join the forces already active, in front of them.
TEST(Forces, PendingForcesJoinTheActiveOnes) {
  TestWorld world(64, 64);
  world.Bind();
  const Particle p = MakeParticle(30, 30, 0, 0);
  world.AddParticle(p);
  const Force first = MakeForce(ForceConstant, 1.0f, 0.25f);
  const Force second = MakeForce(ForceConstant, 0.5f, 2.0f);
  world.InsertForce(first);
  world.AdvancePState();
  world.InsertForce(second);
  const float vx = world.Records[0].VX, vy = world.Records[0].VY;
  world.AdvancePState();
  EXPECT_EQ(world.ReturnForcesUsed(), 2);
  EXPECT_EQ(world.Records[0].VX - vx, 1.5f);
  EXPECT_EQ(world.Records[0].VY - vy, 2.25f);
}

TEST(Forces, ClearReleasesActiveButKeepsPending) {
  TestWorld world(64, 64);
  const Force first = MakeForce(ForceConstant, 1, 0);
  const Force second = MakeForce(ForceConstant, 2, 0);
  world.InsertForce(first);
  world.AdvancePState();
  world.InsertForce(second);
  EXPECT_EQ(world.ClearForcesList(), 0);
  EXPECT_EQ(world.ReturnForcesUsed(), 0);
  world.AdvancePState();
  EXPECT_EQ(world.ReturnForcesUsed(), 1) << "the pending force forms the new active list";

  const Sample s = ParticleSample(world, 30, 30);
  EXPECT_EQ(s.vx, 2.0f);
  EXPECT_EQ(world.ClearForcesList(), 0);
  EXPECT_EQ(world.ClearForcesList(), 0) << "clearing an empty list";
  EXPECT_EQ(world.ReturnForcesUsed(), 0);
}

TEST(Forces, InsertReturnsDistinctNonZeroIdentifiers) {
  game::World world;
  const Force f = MakeForce(ForceConstant, 0, 0);
  const int32_t a = world.InsertForce(f);
  const int32_t b = world.InsertForce(f);
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
}

// Constant forces alone act the same everywhere, and a step then adds their sum to every
// particle without summing at each one; the bits must be those of the sums, which a point force
// of strength 0 (adding nothing) makes the step take. The constants are chosen so that the order
// of their addition shows in the last bit: added newest first, as the list holds them, 1 + 3e-8
// + 3e-8 stays 1, while 3e-8 + 3e-8 + 1 is the float after 1.
TEST(Forces, ConstantForcesAloneAddTheBitsOfTheSums) {
  const auto run = [](bool withPointForce) {
    TestWorld world(64, 64, 64);
    world.Fill(0, 60, 64, 64, kRock);
    world.Bind();
    for (const auto& [x, y] : {std::pair{3e-8f, 0.25f}, {3e-8f, 0.0f}, {1.0f, 0.02f}})
      world.InsertForce(MakeForce(ForceConstant, x, y));
    world.InsertForce(MakeForce(7, 5, 5, 100));  // of no kind: adds nothing either way
    if (withPointForce) world.InsertForce(MakeForce(ForcePoint, 10, 10, 0.0f));
    Rng rng(3);
    for (int32_t i = 0; i < 40; ++i) {
      world.AddParticle(MakeParticle(rng.Uniform(1, 63), rng.Uniform(1, 59), rng.Uniform(-2, 2),
                                     rng.Uniform(-2, 2), 0.5f, 0.99f));
    }
    for (int32_t step = 0; step < 5; ++step) world.AdvancePState();
    return std::vector<Particle>(world.Records.begin(), world.Records.end());
  };
  const std::vector<Particle> uniform = run(false), summed = run(true);
  ASSERT_EQ(uniform.size(), summed.size());
  EXPECT_EQ(std::memcmp(uniform.data(), summed.data(), uniform.size() * sizeof(Particle)), 0);
}

}  // namespace
}  // namespace game_test
