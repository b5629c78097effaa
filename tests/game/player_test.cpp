// Player movement on a 64 x 64 grid with the box 6 x 10 (half extents 3 and 5).
#include <cmath>

#include "game_test.h"

namespace game_test {
namespace {

class Player : public GameTest {};

struct Block {
  int32_t x0, y0, x1, y1;  // solid cells x0 <= x < x1, y0 <= y < y1
};

struct Move {
  const char* name;
  std::vector<Block> terrain;
  bool gravity;
  float x, y, vx, vy;
  // The result as the 32-bit arithmetic produces it, and the values as the table prints them.
  float endX, endY, endVX, endVY;
  double shownX, shownY, shownVX, shownVY;
  uint32_t colour = kRock;  // of every solid cell
  int32_t width = 64;      // as passed to MovePlayer
};

constexpr Block Floor{0, 37, 64, 64};
constexpr Block TwoRowStep{36, 35, 64, 37};
constexpr Block FiveRowWall{36, 32, 64, 37};
constexpr Block Ceiling{0, 0, 64, 27};
constexpr Block Overhang{36, 27, 64, 29};
constexpr Block Ledge{34, 40, 64, 64};

void RunMoves(const std::vector<Move>& moves) {
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    ClearForcesList();
    InitForcesList();
    World world(64, 64);
    for (const Block& b : m.terrain) world.Fill(b.x0, b.y0, b.x1, b.y1, m.colour);
    world.Bind();
    if (m.gravity) {
      const Force gravity = MakeForce(ForceConstant, 0, 0.27f);
      InsertForce(&gravity);
      AdvancePState();
    }
    PlayerState state{m.x, m.y, m.vx, m.vy, 3.0f, 5.0f};
    MovePlayer(world.Grid(), &state, m.width);
    EXPECT_EQ(state.X, m.endX);
    EXPECT_EQ(state.Y, m.endY);
    EXPECT_EQ(state.VX, m.endVX);
    EXPECT_EQ(state.VY, m.endVY);
    EXPECT_NEAR(m.endX, m.shownX, 1e-5);
    EXPECT_NEAR(m.endY, m.shownY, 1e-5);
    EXPECT_NEAR(m.endVX, m.shownVX, 1e-5);
    EXPECT_NEAR(m.endVY, m.shownVY, 1e-5);
    EXPECT_EQ(state.HalfWidth, 3.0f);
    EXPECT_EQ(state.HalfHeight, 5.0f);
  }
}

TEST_F(Player, ReferenceMoves) {
  const float b = -0.15f;
  RunMoves({
      {"open ground", {}, false, 32.5f, 32.5f, 1.5f, 0, 34.0f, 32.5f, 1.5f, 0, 34.0, 32.5, 1.5, 0},
      {"resting on the floor under gravity", {Floor}, true, 32.5f, 32.0f, 0, 0, 32.5f, 32.0f, 0,
       0.27f * b, 32.5, 32.0, 0, -0.0405},
      {"landing on the floor", {Floor}, false, 32.5f, 32.5f, 0, 0.5f, 32.5f, 32.0f, 0, 0.5f * b,
       32.5, 32.0, 0, -0.075},
      {"climbs a two-row step at the second pass", {Floor, TwoRowStep}, false, 32.5f, 32.5f,
       3.0f, 0, 32.5f + 3.0f * 0.9f, 29.0f, 3.0f * 0.9f, 0 * b, 35.2, 29.0, 2.7, -0.0},
      {"climbs the step at the slowest run", {Floor, TwoRowStep}, false, 32.5f, 32.5f, 1.9f, 0,
       32.5f + 1.9f * 0.9f, 29.0f, 1.9f * 0.9f, 0 * b, 34.21, 29.0, 1.71, -0.0},
      {"bounces off a five-row wall", {Floor, FiveRowWall}, false, 32.5f, 32.5f, 3.0f, 0, 33.0f,
       32.0f, 3.0f * b, 0 * b, 33.0, 32.0, -0.45, -0.0},
      {"ducks under a two-row overhang", {Ceiling, Overhang}, false, 32.5f, 32.5f, 3.0f, 0,
       32.5f + 3.0f * 0.9f, 35.0f, 3.0f * 0.9f, 0, 35.2, 35.0, 2.7, 0},
      {"side-steps a ledge at the fourth pass", {Ledge}, false, 32.5f, 32.5f, 0, 4.0f, 31.0f,
       32.5f + 4.0f * 0.85f, 0, 4.0f * 0.85f, 31.0, 35.9, 0, 3.4},
      {"side-steps the ledge at the slowest fall", {Ledge}, false, 32.5f, 32.5f, 0, 2.5f, 31.0f,
       32.5f + 2.5f * 0.85f, 0, 2.5f * 0.85f, 31.0, 34.625, 0, 2.125},
      {"falls short of the ledge", {Ledge}, false, 32.5f, 32.5f, 0, 2.4f, 32.5f, 32.5f + 2.4f, 0,
       2.4f, 32.5, 34.9, 0, 2.4},
      {"a cell in the box's rightmost column blocks", {{34, 33, 35, 34}}, false, 32.5f, 32.5f,
       0.3f, 0, 32.0f, 32.5f, 0.3f * b, 0, 32.0, 32.5, -0.045, 0},
      {"a cell just right of the box is not probed", {{35, 33, 36, 34}}, false, 32.5f, 32.5f,
       0.3f, 0, 32.5f + 0.3f, 32.5f, 0.3f, 0, 32.8, 32.5, 0.3, 0},
      {"the leading column stays right without displacement", {{28, 33, 29, 34}}, false, 32.5f,
       32.5f, -0.3f, 0, 32.5f - 0.3f, 32.5f, -0.3f, 0, 32.2, 32.5, -0.3, 0},
      {"a one-cell run cannot climb", {{28, 33, 29, 34}}, false, 32.5f, 32.5f, -1.0f, 0, 32.0f,
       32.5f, -1.0f * b, 0, 32.0, 32.5, 0.15, 0},
  });
}

// The largest climb and side step that are taken, the smallest fall that is too short, and
// climbs or ducks refused for want of room at the raised or lowered box.
TEST_F(Player, LimitsOfClimbsAndSideSteps) {
  const float b = -0.15f;
  RunMoves({
      {"climbs a four-row step", {Floor, {36, 33, 64, 37}}, false, 32.5f, 32.5f, 3.0f, 0,
       32.5f + 3.0f * 0.9f, 27.0f, 3.0f * 0.9f, 0 * b, 35.2, 27.0, 2.7, -0.0},
      {"no room above the step: the climb is refused", {Floor, TwoRowStep, {36, 26, 37, 27}},
       false, 32.5f, 32.5f, 3.0f, 0, 33.0f, 32.0f, 3.0f * b, 0 * b, 33.0, 32.0, -0.45, -0.0},
      {"no room below the overhang: the duck is refused", {Ceiling, Overhang, {36, 39, 37, 40}},
       false, 32.5f, 32.5f, 3.0f, 0, 33.0f, 32.5f, 3.0f * b, 0, 33.0, 32.5, -0.45, 0},
      {"side-steps three columns", {{32, 40, 64, 64}}, false, 32.5f, 32.5f, 0, 4.0f, 29.0f,
       32.5f + 4.0f * 0.85f, 0, 4.0f * 0.85f, 29.0, 35.9, 0, 3.4},
      {"a fall of two cells cannot side-step", {{34, 38, 64, 64}}, false, 32.5f, 32.5f, 0, 2.4f,
       32.5f, 33.0f, 0, 2.4f * b, 32.5, 33.0, 0, -0.36},
  });
}

// The program's colours and the width as a 32-bit word whose high half is not clear.
TEST_F(Player, ReadsTheGridAsTheProgramPassesIt) {
  const float b = -0.15f;
  RunMoves({
      {"a floor of red 1 is solid", {Floor}, false, 32.5f, 32.5f, 0, 0.5f, 32.5f, 32.0f, 0,
       0.5f * b, 32.5, 32.0, 0, -0.075, 0x00010000u},
      {"only the low 16 bits of the width count", {Floor, TwoRowStep}, false, 32.5f, 32.5f, 3.0f,
       0, 32.5f + 3.0f * 0.9f, 29.0f, 3.0f * 0.9f, 0 * b, 35.2, 29.0, 2.7, -0.0, kRock,
       static_cast<int32_t>(0xFFFF0000u | 64)},
      // Seen 128 wide, the 64 x 64 cells fill 32 rows; row 32 lies beyond the grid.
      {"a width above the bound width sees only the rows the grid holds", {}, false, 32.5f,
       25.5f, 0, 2.0f, 32.5f, 27.0f, 0, 2.0f * b, 32.5, 27.0, 0, -0.3, kRock, 128},
  });
}

// The headroom of a climb is read with the bound terrain width as row stride, the probes with
// the width passed. The grid binds 64 columns but the player is moved with width 32; seen 32
// wide, the world is a floor under a two-row step, and the one cell that leaves the climb no
// room lies where only a 64-wide read of the step's column finds it.
TEST_F(Player, ClimbHeadroomIsReadWithTheBoundWidth) {
  constexpr int32_t Narrow = 32;
  World world(64, 64);
  const auto narrowCell = [&world](int32_t x, int32_t y) -> uint32_t& {
    return world.Cells[static_cast<size_t>(y) * Narrow + x];
  };
  for (int32_t y = 37; y < 41; ++y)
    for (int32_t x = 0; x < Narrow; ++x) narrowCell(x, y) = kRock;
  for (int32_t y = 35; y < 37; ++y)
    for (int32_t x = 24; x < Narrow; ++x) narrowCell(x, y) = kRock;
  world.At(24, 26) = kRock;
  ASSERT_EQ(&world.At(24, 26), &narrowCell(24, 52)) << "far below anything the probes read";
  world.Bind();

  PlayerState state{20.5f, 32.5f, 3.0f, 0, 3.0f, 5.0f};
  MovePlayer(world.Grid(), &state, Narrow);
  EXPECT_EQ(state.X, 21.0f);
  EXPECT_EQ(state.Y, 32.0f);
  EXPECT_EQ(state.VX, 3.0f * -0.15f);
  EXPECT_EQ(state.VY, 0 * -0.15f);
}

// Cells beyond the grid are solid: the box is stopped by the edges as by walls.
TEST_F(Player, GridEdgesAreWalls) {
  const float b = -0.15f;
  RunMoves({
      {"walks into the left edge", {}, false, 3.5f, 32.5f, -1.5f, 0, 3.0f, 32.5f, -1.5f * b, 0,
       3.0, 32.5, 0.225, 0},
      {"lands on the bottom edge", {}, false, 32.5f, 58.5f, 0, 1.0f, 32.5f, 59.0f, 0, 1.0f * b,
       32.5, 59.0, 0, -0.15},
      {"hits the top edge", {}, false, 32.5f, 5.5f, 0, -1.0f, 32.5f, 5.0f, 0, -1.0f * b, 32.5,
       5.0, 0, 0.15},
  });
}

// A fall of 2^17 rows with a drift of 3 columns: the box lands on the bottom edge at once, and
// the drift moves it a column at the ends of passes 21,845 and 65,535 (and 109,225). The walk
// stops after pass 65,536: a wall two columns on is met in that last pass, one three columns
// on is never reached.
TEST_F(Player, AWalkTakesAtMostTwoToTheSixteenPlusOnePasses) {
  const float b = -0.15f;
  const float fall = 131072.0f;
  RunMoves({
      {"the wall met at the last pass", {{37, 0, 38, 64}}, false, 32.5f, 32.5f, 3.0f, fall,
       34.0f, 59.0f, 3.0f * b, fall * b, 34.0, 59.0, -0.45, -19660.80078125},
      {"the wall beyond the last pass", {{38, 0, 39, 64}}, false, 32.5f, 32.5f, 3.0f, fall,
       35.5f, 59.0f, 3.0f, fall * b, 35.5, 59.0, 3.0, -19660.80078125},
  });
}

// A velocity whose target cell is NaN or beyond the 32-bit range takes the target INT32_MIN,
// toward the left or top edge, whatever its sign; a far target in range is walked toward.
// Each walk ends at the edge, within the longest walk.
TEST_F(Player, NonFiniteAndHugeVelocitiesWalkToAnEdge) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Row {
    const char* name;
    float vx, vy;
    float endX, endY;
  };
  const Row rows[] = {
      {"NaN across: to the left edge", nan, 0, 3.0f, 32.5f},
      {"NaN down: to the top edge", 0, nan, 32.5f, 5.0f},
      {"infinite right: to the left edge", inf, 0, 3.0f, 32.5f},
      {"minus infinite down: to the top edge", 0, -inf, 32.5f, 5.0f},
      {"3e9 right, beyond the range: to the left edge", 3e9f, 0, 3.0f, 32.5f},
      {"1e9 right, in range: to the right edge", 1e9f, 0, 61.0f, 32.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    World world(64, 64);
    world.Bind();
    PlayerState state{32.5f, 32.5f, row.vx, row.vy, 3.0f, 5.0f};
    MovePlayer(world.Grid(), &state, 64);
    EXPECT_EQ(state.X, row.endX);
    EXPECT_EQ(state.Y, row.endY);
  }
}

// The target cell is truncated from the double-precision sum: just below 10, a float sum
// would round up to 10 and put the leading column on the solid cells right of the box, or
// the leading row on the solid row below it.
TEST_F(Player, TargetCellSumsInDoublePrecision) {
  const float justBelow10 = std::nextafter(10.0f, 0.0f);
  const float v = 6e-7f;
  ASSERT_EQ(justBelow10 + v, 10.0f);
  RunMoves({
      {"stays in its column", {{12, 30, 13, 35}}, false, justBelow10, 32.5f, v, 0,
       justBelow10 + v, 32.5f, v, 0, 10.0, 32.5, 6e-7, 0},
      {"stays in its row", {{0, 15, 64, 16}}, false, 32.5f, justBelow10, 0, v, 32.5f,
       justBelow10 + v, 0, v, 32.5, 10.0, 0, 6e-7},
  });
}

}  // namespace
}  // namespace game_test
