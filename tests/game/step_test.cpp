// The particle step: line walks, the collision response, impacts and their craters.
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "game_test.h"

namespace game_test {
namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// One particle with Bounce 0.5 and no drag walks from its cell by its velocity on a
// 12 x 8 grid; the response shows in its position and velocity after the step.
TEST(Step, WalksAndResponses) {
  struct Row {
    const char* name;
    bool floor;   // rows 5 and below solid
    Cells solid;  // further solid cells
    float x, y, vx, vy;
    float endX, endY, endVX, endVY;
    uint32_t colour = kRock;  // of the floor and the further solid cells
  };
  // clang-format off
  const Row rows[] = {
      {"straight onto the floor: code 2", true, {}, 3, 1, 0, 7, 3, 4, 0, -3.5f},
      {"steep onto the floor: code 2 at (5, 4)", true, {}, 3, 1, 3, 6, 5, 4, 1.5f, -3},
      {"along the floor into a step: code 6", true, {{2, 4}}, 0, 4, 5, 0, 1, 4, 0, -2.5f},
      {"down onto a diagonal: code 5", false, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 3, 0, 0, 5,
       3, 2, 2.5f, 0},
      {"up into a ceiling corner open left: code 7", false, {{3, 1}, {4, 2}}, 3, 4, 0, -4,
       3, 2, -2, 0},
      {"up into a ceiling corner open right: code 8", false, {{3, 1}, {2, 2}}, 3, 4, 0, -4,
       3, 2, 2, 0},
      {"into a ceiling between walls: code 1", false, {{3, 1}, {2, 2}, {4, 2}}, 3, 4, 0.4f, -4,
       3, 2, 0.2f, 2},
      {"onto a floor between walls: code 2", true, {{2, 4}, {4, 4}}, 3, 1, 0, 6, 3, 4, 0, -3},
      {"into a wall on the left: code 3", false, {{2, 2}}, 5, 2, -4, 0, 3, 2, 2, 0},
      {"into a wall on the right: code 4", false, {{4, 2}}, 1, 2, 4, 0, 3, 2, -2, 0},
      {"diagonal hit with all sides open: code 9", false, {{3, 3}}, 2, 2, 2, 2, 2, 2, -1, -1},
      {"start inside solid: code 9 at its cell", true, {}, 4.75f, 5.25f, 1, -2, 4, 5, -0.5f, 1},
      {"top edge before the left edge: code 1", false, {}, 0, 0, -1, -1, 0, 0, -0.5f, 0.5f},
      {"out through the top: code 1", false, {}, 3, 2, 0, -4, 3, 0, 0, 2},
      {"out through the bottom: code 2", false, {}, 3, 6, 0, 3, 3, 7, 0, -1.5f},
      {"out through the left: code 3", false, {}, 2, 3, -4, 0, 0, 3, 2, 0},
      {"out through the right: code 4", false, {}, 10, 3, 3, 0, 11, 3, -1.5f, 0},
      {"starting beyond the left edge: code 3", false, {}, -5, 3, 1, 0, 0, 3, -0.5f, 0},
      {"left edge counts solid: code 5 in the corner", true, {}, 0, 3, 0, 4, 0, 4, 2, 0},
      {"diagonal through a gap: the tie goes to both axes", false,
       {{1, 0}, {0, 1}, {2, 1}, {1, 2}, {3, 2}, {2, 3}}, 0, 0, 3, 3, 3, 3, 3, 3},
      {"a spare-byte cell is empty", false, {}, 0, 2, 6, 0, 6, 2, 6, 0},
      {"onto a floor of red 1: code 2", true, {}, 3, 1, 0, 7, 3, 4, 0, -3.5f, 0x00010000u},
      {"onto a floor of green 1: code 2", true, {}, 3, 1, 0, 7, 3, 4, 0, -3.5f, 0x00000100u},
      {"half a cell left of the grid is in column 0: a free move", false, {}, -0.5f, 3, 0.25f, 0,
       -0.25f, 3, 0.25f, 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWorld world(12, 8);
    if (row.floor) world.Fill(0, 5, 12, 8, row.colour);
    for (const auto& [x, y] : row.solid) world.At(x, y) = row.colour;
    world.At(3, 2) |= 0xFF000000u;  // spare byte only: never solid
    world.Bind();
    const Particle p = MakeParticle(row.x, row.y, row.vx, row.vy, 0.5f);
    world.AddParticle(p);
    world.AdvancePState();
    const Particle& after = world.Records[0];
    EXPECT_EQ(after.X, row.endX);
    EXPECT_EQ(after.Y, row.endY);
    EXPECT_EQ(after.VX, row.endVX);
    EXPECT_EQ(after.VY, row.endVY);
  }
}

TEST(Step, FreeMovesApplyDragAndStayInTheirCell) {
  TestWorld world(12, 8);
  world.Bind();
  const Particle p = MakeParticle(3.2f, 2.2f, 0.2f, 0.1f, 1.0f, 0.5f);
  world.AddParticle(p);
  EXPECT_EQ(world.AdvancePState(), 1);
  EXPECT_EQ(world.Records[0].VX, 0.2f * 0.5f);
  EXPECT_EQ(world.Records[0].VY, 0.1f * 0.5f);
  EXPECT_EQ(world.Records[0].X, 3.2f + 0.2f * 0.5f);
  EXPECT_EQ(world.Records[0].Y, 2.2f + 0.1f * 0.5f);
}

TEST(Step, ZeroBounceStopsDeadAtTheLastFreeCell) {
  TestWorld world(12, 8);
  world.Fill(0, 5, 12, 8, kRock);
  world.Bind();
  const Particle p = MakeParticle(3.5f, 1.5f, 0.5f, 6.0f, 0.0f);
  world.AddParticle(p);
  world.AdvancePState();
  EXPECT_EQ(world.Records[0].X, 3.0f);
  EXPECT_EQ(world.Records[0].Y, 4.0f);
  EXPECT_EQ(world.Records[0].VX, 0.0f);
  EXPECT_EQ(world.Records[0].VY, 0.0f);
}

TEST(Step, ParticlesWithLittleLifeMoveOnceAndLeave) {
  for (int32_t life : {1, 0, -5, INT32_MIN}) {
    SCOPED_TRACE("life " + std::to_string(life));
    TestWorld world(12, 8);
    world.Bind();
    const Particle p = MakeParticle(3, 3, 0.25f, 0, 1, 1, 0, life);
    world.AddParticle(p);
    EXPECT_EQ(world.AdvancePState(), 0);
    EXPECT_EQ(world.Records[0].X, 3.25f);
    EXPECT_EQ(world.ReturnParticlesUsed(), 0);
  }
}

// A terrain-sized destination with guard cells on both sides, to catch copies out of range.
struct GuardedSurface {
  static constexpr uint32_t kGuard = 0xDEADBEEFu;
  static constexpr size_t kPad = 64;
  explicit GuardedSurface(const TestWorld& world)
      : cells(world.Cells.size() + 2 * kPad, kGuard), width(world.Width) {}
  uint32_t At(int32_t x, int32_t y) const { return cells[kPad + y * width + x]; }
  void* Origin() { return cells.data() + kPad; }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kPad; ++i)
      if (cells[i] != kGuard || cells[cells.size() - 1 - i] != kGuard) return false;
    return true;
  }
  std::vector<uint32_t> cells;
  int32_t width;
};

// An explosive particle in the only free cell of solid ground hits at once; its crater,
// clipped to the grid and sparing row 0, is cleared and queued for the screen.
TEST(Step, ExplosiveImpactsDigCratersWithinTheGrid) {
  struct Row {
    const char* name;
    int32_t x, y;
    float vx, vy;
    Cells cleared;
  };
  constexpr int32_t kWidth = 16, kHeight = 12;
  // clang-format off
  const Row rows[] = {
      {"top-left corner", 0, 0, 0, -1, {{0, 1}, {1, 1}}},
      {"bottom-right corner", kWidth - 1, kHeight - 1, 1, 0,
       {{kWidth - 2, kHeight - 2},
        {kWidth - 1, kHeight - 2},
        {kWidth - 2, kHeight - 1},
        {kWidth - 1, kHeight - 1}}},
      {"row 1: row 0 is kept", 5, 1, 1, 0, {{4, 1}, {5, 1}, {6, 1}, {4, 2}, {5, 2}, {6, 2}}},
      {"column 0 is cleared", 0, 5, 0, 1, {{0, 4}, {1, 4}, {0, 5}, {1, 5}, {0, 6}, {1, 6}}},
      {"inside", 11, 7, 1, 0,
       {{10, 6}, {11, 6}, {12, 6}, {10, 7}, {11, 7}, {12, 7}, {10, 8}, {11, 8}, {12, 8}}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestWorld world(kWidth, kHeight);
    world.Fill(0, 0, kWidth, kHeight, kRock | 0x5A000000u);
    world.Bind();
    DropBomb(world, row.x, row.y, row.vx, row.vy);
    EXPECT_EQ(world.ReturnParticlesUsed(), 0) << "the particle dies in the step it hits";

    const std::set<std::pair<int32_t, int32_t>> cleared(row.cleared.begin(), row.cleared.end());
    GuardedSurface screen(world);
    world.DoBufferUpdate(screen.Origin());
    EXPECT_TRUE(screen.GuardsIntact());
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool wasFree = x == row.x && y == row.y;
        const bool isCleared = cleared.count({x, y}) != 0;
        EXPECT_EQ(world.At(x, y), isCleared || wasFree ? 0u : (kRock | 0x5A000000u))
            << "cell " << x << ", " << y;
        // The queued rectangle is the 3 x 3 cells around the impact, clipped to the grid;
        // the copy clears the spare byte.
        const bool queued = std::abs(x - row.x) <= 1 && std::abs(y - row.y) <= 1;
        EXPECT_EQ(screen.At(x, y), queued ? world.At(x, y) & 0x00FFFFFFu : GuardedSurface::kGuard)
            << "screen cell " << x << ", " << y;
      }
    }
  }
}

// The bomb lands at (10, 7); a probe particle resting 10 cells to its right on the same row
// shows the repelling force: none in the impact's own step, the push of -30 at distance 10
// in the next, then a push in each of the following three steps and none after them.
TEST(Step, ImpactForceActsFromTheNextStepForFourSteps) {
  TestWorld world(32, 16);
  world.Fill(0, 8, 32, 16, kRock);
  world.Bind();
  const Particle bomb = MakeParticle(10, 6, 0, 3, 0.5f, 1.0f, 1, 400);
  const Particle probe = MakeParticle(20, 7, 0, 0, 1.0f, 1.0f, 0, 400);
  world.AddParticle(bomb);
  world.AddParticle(probe);
  const Particle& probed = world.Records[1];
  std::vector<int32_t> counts;
  std::vector<float> pushes;
  for (int step = 0; step < 7; ++step) {
    const float vx = probed.VX;
    world.AdvancePState();
    counts.push_back(world.ReturnForcesUsed());
    pushes.push_back(probed.VX - vx);
    EXPECT_EQ(probed.VY, 0.0f) << "step " << step;
  }
  EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(pushes[0], 0.0f);
  EXPECT_EQ(pushes[1], 0.3f);
  for (int step = 2; step < 5; ++step) EXPECT_GT(pushes[step], 0.0f) << "step " << step;
  EXPECT_EQ(pushes[5], 0.0f);
  EXPECT_EQ(pushes[6], 0.0f);
  EXPECT_EQ(world.At(10, 8), 0u) << "the crater reaches the floor below the impact cell";
}

TEST(Step, OnlyExplosiveOneBlasts) {
  for (int32_t explosive : {0, 2, -1}) {
    SCOPED_TRACE("explosive " + std::to_string(explosive));
    TestWorld world(32, 16);
    world.Fill(0, 8, 32, 16, kRock);
    world.Bind();
    const Particle p = MakeParticle(10, 6, 0, 3, 0.5f, 1.0f, explosive, 400);
    world.AddParticle(p);
    world.AdvancePState();
    world.AdvancePState();
    EXPECT_EQ(world.ReturnParticlesUsed(), 1);
    EXPECT_EQ(world.ReturnForcesUsed(), 0);
    EXPECT_EQ(world.At(10, 8), kRock);
    GuardedSurface screen(world);
    world.DoBufferUpdate(screen.Origin());
    EXPECT_EQ(screen.At(10, 7), GuardedSurface::kGuard) << "nothing was queued";
  }
}

}  // namespace
}  // namespace game_test
