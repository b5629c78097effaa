// Player movement: the box's walk from its cell to its target cell, with the probes that
// climb, duck, side-step or block at every cell. Reads the grid, writes only the record.
#include <algorithm>
#include <cstdlib>

#include "world.h"

namespace game {
namespace {

constexpr float ClimbFactor = 0.9f;      // on vx for each climb or duck
constexpr float SideStepFactor = 0.85f;  // on vy for each side step
constexpr float BounceFactor = -0.15f;   // on the velocity along a blocked axis
constexpr int64_t MaxClimb = 4;          // rows a climb or duck may take
constexpr int64_t MaxSideStep = 3;       // columns a side step may take
constexpr int64_t MinClimbRun = 2;       // cells of horizontal motion a climb needs
constexpr int64_t MinSideStepFall = 3;   // cells of vertical motion a side step needs
// The longest walk, in passes. A grid is at most 32,767 cells a side, so no move that starts
// in one and stays there needs more; without the cap a NaN, infinite or huge velocity, whose
// target truncates to INT32_MIN or beyond the grid, would take about 2^32 passes.
constexpr int64_t MaxPasses = (int64_t{1} << 16) + 1;

enum Flags : unsigned { BounceX = 1, BounceY = 2, SnapY = 4, SnapX = 8 };

// The player's box around cell (cx, cy) and the probes ahead of it. Each probe scans from
// the box's middle outwards and gives the cells from the first solid one to the box's edge.
struct Box {
  const Terrain& grid;
  int64_t hw;
  int64_t hh;

  int64_t Below(int64_t column, int64_t cy) const {
    for (int64_t j = 0; j < hh; ++j)
      if (IsSolid(grid, column, cy + j)) return hh - j;
    return 0;
  }
  int64_t Above(int64_t column, int64_t cy) const {
    for (int64_t k = 1; k <= hh; ++k)
      if (IsSolid(grid, column, cy - k)) return hh - k + 1;
    return 0;
  }
  int64_t Left(int64_t cx, int64_t row) const {
    for (int64_t i = 0; i < hw; ++i)
      if (IsSolid(grid, cx - 1 - i, row)) return hw - i;
    return 0;
  }
  int64_t Right(int64_t cx, int64_t row) const {
    for (int64_t i = 0; i < hw; ++i)
      if (IsSolid(grid, cx + i, row)) return hw - i;
    return 0;
  }
};

// Any solid cell among the 2n - 1 cells centred on (column, row) along the column.
bool ColumnBlocked(const Terrain& grid, int64_t column, int64_t row, int64_t n) {
  for (int64_t y = row - n + 1; y <= row + n - 1; ++y)
    if (IsSolid(grid, column, y)) return true;
  return false;
}

// Any solid cell among the 2n - 1 cells centred on (column, row) along the row.
bool RowBlocked(const Terrain& grid, int64_t column, int64_t row, int64_t n) {
  for (int64_t x = column - n + 1; x <= column + n - 1; ++x)
    if (IsSolid(grid, x, row)) return true;
  return false;
}

// The grid passed to MovePlayer as the probes see it: rows of the width passed, and only as
// many of them as the bound grid's cells fill, so that every probed cell lies in the grid.
// With the bound width (the program's) that is the bound height.
Terrain ProbeGrid(const Terrain& bound, uint8_t* cells, int32_t width) {
  const int32_t stride = std::max(Low16(width), 0);
  const int64_t boundCells = int64_t{bound.width} * bound.height;
  const int64_t rows = stride == 0 ? bound.height : boundCells / stride;
  return Terrain{cells, stride, static_cast<int32_t>(std::min<int64_t>(rows, bound.height))};
}

}  // namespace

void World::MovePlayer(uint8_t* grid, PlayerState& state, int32_t width) const {
  // The probes step their rows by the width passed, the climb and duck test by the bound
  // terrain width; cells beyond either grid are solid.
  const Terrain& bound = state_.terrain;
  const Terrain probeGrid = ProbeGrid(bound, grid, width);
  const Terrain columnGrid{grid, bound.width, bound.height};
  const Box box{probeGrid, Truncate(state.HalfWidth), Truncate(state.HalfHeight)};

  const Acceleration a = SumForces(state_.forces, state.X, state.Y, 5.0f);
  float vx = state.VX + a.x;
  float vy = state.VY + a.y;

  const int64_t ix0 = Truncate(state.X);
  const int64_t iy0 = Truncate(state.Y);
  // The target sums are formed in double precision and truncated without a float rounding.
  const int64_t ix1 = Truncate(static_cast<double>(state.X) + static_cast<double>(vx));
  const int64_t iy1 = Truncate(static_cast<double>(state.Y) + static_cast<double>(vy));
  const int64_t dx = ix1 - ix0;
  const int64_t dy = iy1 - iy0;
  const int64_t adx = std::llabs(dx);
  const int64_t ady = std::llabs(dy);
  // The leading column: just beyond the box in the direction of motion, or the box's own
  // rightmost column when there is no horizontal displacement. The leading row likewise.
  const int64_t ox = dx > 0 ? box.hw : dx < 0 ? -box.hw - 1 : box.hw - 1;
  const int64_t oy = dy >= 0 ? box.hh : -box.hh - 1;

  const bool xMajor = adx >= ady;
  const int64_t passes = std::min((xMajor ? adx : ady) + 1, MaxPasses);
  const int64_t minorGain = xMajor ? 2 * ady : 2 * adx;
  const int64_t majorGain = xMajor ? 2 * (ady - adx) : 2 * (adx - ady);
  int64_t err = xMajor ? 2 * ady - adx : 2 * adx - ady;
  const int64_t sx = ix1 < ix0 ? -1 : 1;
  const int64_t sy = iy1 < iy0 ? -1 : 1;

  int64_t cx = ix0, cy = iy0;
  int64_t lastX = cx, lastY = cy;
  unsigned flags = 0;
  bool xBlocked = false, yBlocked = false;
  const auto blockX = [&] { flags |= BounceX | SnapX; xBlocked = true; };
  const auto blockY = [&] { flags |= BounceY | SnapY; yBlocked = true; };

  for (int64_t pass = 0; pass < passes; ++pass) {
    const int64_t passX = cx, passY = cy;
    const int64_t column = cx + ox;
    const int64_t below = box.Below(column, cy);
    const int64_t above = box.Above(column, cy);
    if (below != 0 && above != 0) {
      blockX();
    } else if (below != 0 || above != 0) {
      // Climb onto a low obstacle, or duck under a low overhang, one row beyond its reach.
      const int64_t reach = below != 0 ? below : above;
      const int64_t lift = below != 0 ? -(reach + 1) : reach + 1;
      if (reach > MaxClimb || adx < MinClimbRun) {
        blockX();
      } else if (ColumnBlocked(columnGrid, column, cy + lift, box.hh)) {
        blockX();
      } else {
        cy += lift;
        vx *= ClimbFactor;
        flags |= SnapY;
      }
    }

    const int64_t row = cy + oy;
    const int64_t left = box.Left(cx, row);
    const int64_t right = box.Right(cx, row);
    if (left != 0 && right != 0) {
      blockY();
    } else if (left != 0 || right != 0) {
      // Slide off an obstacle that covers only the edge of one half of the box.
      const int64_t shift = right != 0 ? -right : left;
      if ((right != 0 ? right : left) > MaxSideStep || ady < MinSideStepFall) {
        blockY();
      } else if (RowBlocked(probeGrid, cx + shift, row, box.hw)) {
        blockY();
      } else {
        cx += shift;
        vy *= SideStepFactor;
        flags |= SnapX;
      }
    }

    lastX = cx;
    lastY = cy;
    const bool majorAdvance = err >= 0;
    const bool moveX = majorAdvance || xMajor;
    const bool moveY = majorAdvance || !xMajor;
    if (moveX && !xBlocked) cx += sx;
    if (moveY && !yBlocked) cy += sy;
    err += majorAdvance ? majorGain : minorGain;
    // Blocked on both axes without a climb or side step: every further pass would probe the
    // same cells and repeat this one, so the walk ends here with the same result.
    if (xBlocked && yBlocked && cx == passX && cy == passY) break;
  }

  state.X = (flags & SnapX) ? static_cast<float>(lastX) : state.X + vx;
  state.Y = (flags & SnapY) ? static_cast<float>(lastY) : state.Y + vy;
  state.VX = (flags & BounceX) ? vx * BounceFactor : vx;
  state.VY = (flags & BounceY) ? vy * BounceFactor : vy;
}

}  // namespace game
