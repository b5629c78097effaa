// Player movement on a 64 x 64 grid with the box 6 x 10 (half extents 3 and 5).
#include <cmath>
#include <vector>

#include "game_test.h"

namespace game_test {
namespace {

struct Block {
  int32_t x0, y0, x1, y1;  // solid cells x0 <= x < x1, y0 <= y < y1
};

// A position and a velocity: the player record's first four fields.
template <typename Number>
struct Motion {
  Number x, y, vx, vy;
};

struct Move {
  const char* name;
  std::vector<Block> terrain = {};
  bool gravity = false;  // one step of gravity before the move
  Motion<float> start;
  // The result as the 32-bit arithmetic produces it, and as the decimals it rounds to.
  Motion<float> end;
  Motion<double> shown;
  uint32_t colour = kRock;  // of every solid cell
  int32_t width = 64;       // as passed to MovePlayer
};

constexpr Block kFloor{0, 37, 64, 64};
constexpr Block kTwoRowStep{36, 35, 64, 37};
constexpr Block kFiveRowWall{36, 32, 64, 37};
constexpr Block kCeiling{0, 0, 64, 27};
constexpr Block kOverhang{36, 27, 64, 29};
constexpr Block kLedge{34, 40, 64, 64};

void RunMoves(const std::vector<Move>& moves) {
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    TestWorld world(64, 64);
    for (const Block& b : m.terrain) world.Fill(b.x0, b.y0, b.x1, b.y1, m.colour);
    world.Bind();
    if (m.gravity) {
      const Force gravity = MakeForce(ForceConstant, 0, kGravity);
      world.InsertForce(gravity);
      world.AdvancePState();
    }
    PlayerState state{m.start.x, m.start.y, m.start.vx, m.start.vy, 3.0f, 5.0f};
    world.MovePlayer(world.Grid(), state, m.width);
    EXPECT_EQ(state.X, m.end.x);
    EXPECT_EQ(state.Y, m.end.y);
    EXPECT_EQ(state.VX, m.end.vx);
    EXPECT_EQ(state.VY, m.end.vy);
    EXPECT_NEAR(state.X, m.shown.x, 1e-5);
    EXPECT_NEAR(state.Y, m.shown.y, 1e-5);
    EXPECT_NEAR(state.VX, m.shown.vx, 1e-5);
    EXPECT_NEAR(state.VY, m.shown.vy, 1e-5);
    EXPECT_EQ(state.HalfWidth, 3.0f);
    EXPECT_EQ(state.HalfHeight, 5.0f);
  }
}

TEST(Player, ReferenceMoves) {
  const float b = -0.15f;
  RunMoves({
      {.name = "open ground",
       .start = {32.5f, 32.5f, 1.5f, 0},
       .end = {34.0f, 32.5f, 1.5f, 0},
       .shown = {34.0, 32.5, 1.5, 0}},
      {.name = "resting on the floor under gravity",
       .terrain = {kFloor},
       .gravity = true,
       .start = {32.5f, 32.0f, 0, 0},
       .end = {32.5f, 32.0f, 0, 0.27f * b},
       .shown = {32.5, 32.0, 0, -0.0405}},
      {.name = "landing on the floor",
       .terrain = {kFloor},
       .start = {32.5f, 32.5f, 0, 0.5f},
       .end = {32.5f, 32.0f, 0, 0.5f * b},
       .shown = {32.5, 32.0, 0, -0.075}},
      {.name = "climbs a two-row step at the second pass",
       .terrain = {kFloor, kTwoRowStep},
       .start = {32.5f, 32.5f, 3.0f, 0},
       .end = {32.5f + 3.0f * 0.9f, 29.0f, 3.0f * 0.9f, 0 * b},
       .shown = {35.2, 29.0, 2.7, -0.0}},
      {.name = "climbs the step at the slowest run",
       .terrain = {kFloor, kTwoRowStep},
       .start = {32.5f, 32.5f, 1.9f, 0},
       .end = {32.5f + 1.9f * 0.9f, 29.0f, 1.9f * 0.9f, 0 * b},
       .shown = {34.21, 29.0, 1.71, -0.0}},
      {.name = "bounces off a five-row wall",
       .terrain = {kFloor, kFiveRowWall},
       .start = {32.5f, 32.5f, 3.0f, 0},
       .end = {33.0f, 32.0f, 3.0f * b, 0 * b},
       .shown = {33.0, 32.0, -0.45, -0.0}},
      {.name = "ducks under a two-row overhang",
       .terrain = {kCeiling, kOverhang},
       .start = {32.5f, 32.5f, 3.0f, 0},
       .end = {32.5f + 3.0f * 0.9f, 35.0f, 3.0f * 0.9f, 0},
       .shown = {35.2, 35.0, 2.7, 0}},
      {.name = "side-steps a ledge at the fourth pass",
       .terrain = {kLedge},
       .start = {32.5f, 32.5f, 0, 4.0f},
       .end = {31.0f, 32.5f + 4.0f * 0.85f, 0, 4.0f * 0.85f},
       .shown = {31.0, 35.9, 0, 3.4}},
      {.name = "side-steps the ledge at the slowest fall",
       .terrain = {kLedge},
       .start = {32.5f, 32.5f, 0, 2.5f},
       .end = {31.0f, 32.5f + 2.5f * 0.85f, 0, 2.5f * 0.85f},
       .shown = {31.0, 34.625, 0, 2.125}},
      {.name = "falls short of the ledge",
       .terrain = {kLedge},
       .start = {32.5f, 32.5f, 0, 2.4f},
       .end = {32.5f, 32.5f + 2.4f, 0, 2.4f},
       .shown = {32.5, 34.9, 0, 2.4}},
      {.name = "a cell in the box's rightmost column blocks",
       .terrain = {{34, 33, 35, 34}},
       .start = {32.5f, 32.5f, 0.3f, 0},
       .end = {32.0f, 32.5f, 0.3f * b, 0},
       .shown = {32.0, 32.5, -0.045, 0}},
      {.name = "a cell just right of the box is not probed",
       .terrain = {{35, 33, 36, 34}},
       .start = {32.5f, 32.5f, 0.3f, 0},
       .end = {32.5f + 0.3f, 32.5f, 0.3f, 0},
       .shown = {32.8, 32.5, 0.3, 0}},
      {.name = "the leading column stays right without displacement",
       .terrain = {{28, 33, 29, 34}},
       .start = {32.5f, 32.5f, -0.3f, 0},
       .end = {32.5f - 0.3f, 32.5f, -0.3f, 0},
       .shown = {32.2, 32.5, -0.3, 0}},
      {.name = "a one-cell run cannot climb",
       .terrain = {{28, 33, 29, 34}},
       .start = {32.5f, 32.5f, -1.0f, 0},
       .end = {32.0f, 32.5f, -1.0f * b, 0},
       .shown = {32.0, 32.5, 0.15, 0}},
  });
}

// The largest climb and side step that are taken, the smallest fall that is too short, and
// climbs or ducks refused for want of room at the raised or lowered box.
TEST(Player, LimitsOfClimbsAndSideSteps) {
  const float b = -0.15f;
  RunMoves({
      {.name = "climbs a four-row step",
       .terrain = {kFloor, {36, 33, 64, 37}},
       .start = {32.5f, 32.5f, 3.0f, 0},
       .end = {32.5f + 3.0f * 0.9f, 27.0f, 3.0f * 0.9f, 0 * b},
       .shown = {35.2, 27.0, 2.7, -0.0}},
      {.name = "no room above the step: the climb is refused",
       .terrain = {kFloor, kTwoRowStep, {36, 26, 37, 27}},
       .start = {32.5f, 32.5f, 3.0f, 0},
       .end = {33.0f, 32.0f, 3.0f * b, 0 * b},
       .shown = {33.0, 32.0, -0.45, -0.0}},
      {.name = "no room below the overhang: the duck is refused",
       .terrain = {kCeiling, kOverhang, {36, 39, 37, 40}},
       .start = {32.5f, 32.5f, 3.0f, 0},
       .end = {33.0f, 32.5f, 3.0f * b, 0},
       .shown = {33.0, 32.5, -0.45, 0}},
      {.name = "side-steps three columns",
       .terrain = {{32, 40, 64, 64}},
       .start = {32.5f, 32.5f, 0, 4.0f},
       .end = {29.0f, 32.5f + 4.0f * 0.85f, 0, 4.0f * 0.85f},
       .shown = {29.0, 35.9, 0, 3.4}},
      {.name = "a fall of two cells cannot side-step",
       .terrain = {{34, 38, 64, 64}},
       .start = {32.5f, 32.5f, 0, 2.4f},
       .end = {32.5f, 33.0f, 0, 2.4f * b},
       .shown = {32.5, 33.0, 0, -0.36}},
  });
}

// The program's colours and the width as a 32-bit word whose high half is not clear.
TEST(Player, ReadsTheGridAsTheProgramPassesIt) {
  const float b = -0.15f;
  RunMoves({
      {.name = "a floor of red 1 is solid",
       .terrain = {kFloor},
       .start = {32.5f, 32.5f, 0, 0.5f},
       .end = {32.5f, 32.0f, 0, 0.5f * b},
       .shown = {32.5, 32.0, 0, -0.075},
       .colour = 0x00010000u},
      {.name = "only the low 16 bits of the width count",
       .terrain = {kFloor, kTwoRowStep},
       .start = {32.5f, 32.5f, 3.0f, 0},
       .end = {32.5f + 3.0f * 0.9f, 29.0f, 3.0f * 0.9f, 0 * b},
       .shown = {35.2, 29.0, 2.7, -0.0},
       .width = static_cast<int32_t>(0xFFFF0000u | 64)},
      // Seen 128 wide, the 64 x 64 cells fill 32 rows; row 32 lies beyond the grid.
      {.name = "a width above the bound width sees only the rows the grid holds",
       .start = {32.5f, 25.5f, 0, 2.0f},
       .end = {32.5f, 27.0f, 0, 2.0f * b},
       .shown = {32.5, 27.0, 0, -0.3},
       .width = 128},
  });
}

// The headroom of a climb is read with the bound terrain width as row stride, the probes with
// the width passed. The grid binds 64 columns but the player is moved with width 32; seen 32
// wide, the world is a floor under a two-row step, and the one cell that leaves the climb no
// room lies where only a 64-wide read of the step's column finds it.
TEST(Player, ClimbHeadroomIsReadWithTheBoundWidth) {
  constexpr int32_t kNarrow = 32;
  TestWorld world(64, 64);
  const auto narrowCell = [&world](int32_t x, int32_t y) -> uint32_t& {
    return world.Cells[static_cast<size_t>(y) * kNarrow + x];
  };
  for (int32_t y = 37; y < 41; ++y)
    for (int32_t x = 0; x < kNarrow; ++x) narrowCell(x, y) = kRock;
  for (int32_t y = 35; y < 37; ++y)
    for (int32_t x = 24; x < kNarrow; ++x) narrowCell(x, y) = kRock;
  world.At(24, 26) = kRock;
  ASSERT_EQ(&world.At(24, 26), &narrowCell(24, 52)) << "far below anything the probes read";
  world.Bind();

  PlayerState state{20.5f, 32.5f, 3.0f, 0, 3.0f, 5.0f};
  world.MovePlayer(world.Grid(), state, kNarrow);
  EXPECT_EQ(state.X, 21.0f);
  EXPECT_EQ(state.Y, 32.0f);
  EXPECT_EQ(state.VX, 3.0f * -0.15f);
  EXPECT_EQ(state.VY, 0 * -0.15f);
}

// Cells beyond the grid are solid: the box is stopped by the edges as by walls.
TEST(Player, GridEdgesAreWalls) {
  const float b = -0.15f;
  RunMoves({
      {.name = "walks into the left edge",
       .start = {3.5f, 32.5f, -1.5f, 0},
       .end = {3.0f, 32.5f, -1.5f * b, 0},
       .shown = {3.0, 32.5, 0.225, 0}},
      {.name = "lands on the bottom edge",
       .start = {32.5f, 58.5f, 0, 1.0f},
       .end = {32.5f, 59.0f, 0, 1.0f * b},
       .shown = {32.5, 59.0, 0, -0.15}},
      {.name = "hits the top edge",
       .start = {32.5f, 5.5f, 0, -1.0f},
       .end = {32.5f, 5.0f, 0, -1.0f * b},
       .shown = {32.5, 5.0, 0, 0.15}},
  });
}

// A fall of 2^17 rows with a drift of 3 columns: the box lands on the bottom edge at once, and
// the drift moves it a column at the ends of passes 21,845 and 65,535 (and 109,225). The walk
// stops after pass 65,536: a wall two columns on is met in that last pass, one three columns
// on is never reached.
TEST(Player, AWalkTakesAtMostTwoToTheSixteenPlusOnePasses) {
  const float b = -0.15f;
  const float fall = 131072.0f;
  RunMoves({
      {.name = "the wall met at the last pass",
       .terrain = {{37, 0, 38, 64}},
       .start = {32.5f, 32.5f, 3.0f, fall},
       .end = {34.0f, 59.0f, 3.0f * b, fall * b},
       .shown = {34.0, 59.0, -0.45, -19660.80078125}},
      {.name = "the wall beyond the last pass",
       .terrain = {{38, 0, 39, 64}},
       .start = {32.5f, 32.5f, 3.0f, fall},
       .end = {35.5f, 59.0f, 3.0f, fall * b},
       .shown = {35.5, 59.0, 3.0, -19660.80078125}},
  });
}

// A velocity whose target cell is NaN or beyond the 32-bit range takes the target INT32_MIN,
// toward the left or top edge, whatever its sign; a far target in range is walked toward.
// Each walk ends at the edge, within the longest walk.
TEST(Player, NonFiniteAndHugeVelocitiesWalkToAnEdge) {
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
    TestWorld world(64, 64);
    world.Bind();
    PlayerState state{32.5f, 32.5f, row.vx, row.vy, 3.0f, 5.0f};
    world.MovePlayer(world.Grid(), state, 64);
    EXPECT_EQ(state.X, row.endX);
    EXPECT_EQ(state.Y, row.endY);
  }
}

// The target cell is truncated from the double-precision sum: just below 10, a float sum
// would round up to 10 and put the leading column on the solid cells right of the box, or
// the leading row on the solid row below it.
TEST(Player, TargetCellSumsInDoublePrecision) {
  const float justBelow10 = std::nextafter(10.0f, 0.0f);
  const float v = 6e-7f;
  ASSERT_EQ(justBelow10 + v, 10.0f);
  RunMoves({
      {.name = "stays in its column",
       .terrain = {{12, 30, 13, 35}},
       .start = {justBelow10, 32.5f, v, 0},
       .end = {justBelow10 + v, 32.5f, v, 0},
       .shown = {10.0, 32.5, 6e-7, 0}},
      {.name = "stays in its row",
       .terrain = {{0, 15, 64, 16}},
       .start = {32.5f, justBelow10, 0, v},
       .end = {32.5f, justBelow10 + v, 0, v},
       .shown = {32.5, 10.0, 0, 6e-7}},
  });
}

}  // namespace
}  // namespace game_test
