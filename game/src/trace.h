// The line trace of a particle's move through the grid and the reflection of its velocity by
// what the trace met: pure functions of the grid's cells, shared by every walk of the step.
#pragma once

#include <cstdlib>

#include "state.h"

namespace game {

enum Collision : int {
  NoCollision = 0,
  HitTop = 1,       // left through the top, or solid above
  HitBottom = 2,    // left through the bottom, or solid below
  HitLeft = 3,      // left through the left edge, or solid to the left
  HitRight = 4,     // left through the right edge, or solid to the right only
  SlopeDownLeft = 5,   // solid below and to the left
  SlopeDownRight = 6,  // solid below and to the right
  SlopeUpRight = 7,    // solid above and to the right
  SlopeUpLeft = 8,     // solid above and to the left
  Reverse = 9,      // start cell solid, or a diagonal hit with all four sides open
};

// The kind of surface around the last free cell (x, y) once the walk has met a solid cell.
// Neighbours outside the grid count as solid.
inline Collision Classify(const Terrain& t, int32_t x, int32_t y) {
  auto solid = [&t](int32_t cx, int32_t cy) { return IsSolid(t, cx, cy); };
  const bool left = solid(x - 1, y);
  const bool right = solid(x + 1, y);
  if (solid(x, y - 1)) {
    if (left == right) return HitTop;
    return left ? SlopeUpLeft : SlopeUpRight;
  }
  if (solid(x, y + 1)) {
    if (left == right) return HitBottom;
    return left ? SlopeDownLeft : SlopeDownRight;
  }
  if (left) return HitLeft;
  if (right) return HitRight;
  return Reverse;
}

// Walks the cells from (cx, cy) to (tx, ty) along a Bresenham line. On a collision (cx, cy)
// becomes the last free cell, with the coordinate that left the grid clamped to its edge.
inline Collision TraceMove(const Terrain& t, int32_t& cx, int32_t& cy, int32_t tx, int32_t ty) {
  const int32_t w = t.width;
  const int32_t h = t.height;
  // The walk's own bounds test, kept apart from InGrid: this is the step's hot loop, and the
  // compiler arranges it best with the sizes in locals. A start outside the grid is no
  // collision of its own: the walk's first point reports the edge.
  const auto outside = [w, h](int32_t x, int32_t y) {
    return static_cast<uint32_t>(x) >= static_cast<uint32_t>(w) ||
           static_cast<uint32_t>(y) >= static_cast<uint32_t>(h);
  };
  if (!outside(cx, cy) && IsSolidWord(CellWord(t.cells, w, cx, cy))) return Reverse;
  if (tx == cx && ty == cy) return NoCollision;

  const int64_t dx = std::llabs(int64_t{tx} - cx);
  const int64_t dy = std::llabs(int64_t{ty} - cy);
  const bool xMajor = dx >= dy;
  const int64_t major = xMajor ? dx : dy;
  const int64_t minor = xMajor ? dy : dx;
  const int32_t sx = tx < cx ? -1 : 1;
  const int32_t sy = ty < cy ? -1 : 1;
  // A straight step moves along the major axis only, a diagonal step along both.
  const int32_t straightX = xMajor ? sx : 0;
  const int32_t straightY = xMajor ? 0 : sy;
  const int64_t straightGain = 2 * minor;
  const int64_t diagonalGain = 2 * (minor - major);
  int64_t e = 2 * minor - major;

  int32_t px = cx, py = cy;
  int32_t qx = cx, qy = cy;
  // Every point that passes the edge tests lies inside the grid, so the steps never overflow.
  for (int64_t i = 0; i <= major; ++i) {
    if (outside(px, py)) {
      if (py < 0) { cx = qx; cy = 0; return HitTop; }
      if (py > h - 1) { cx = qx; cy = h - 1; return HitBottom; }
      if (px < 0) { cx = 0; cy = qy; return HitLeft; }
      cx = w - 1; cy = qy; return HitRight;
    }
    if (IsSolidWord(CellWord(t.cells, w, px, py))) {
      cx = qx;
      cy = qy;
      return Classify(t, qx, qy);
    }
    qx = px;
    qy = py;
    if (e < 0) {
      px += straightX;
      py += straightY;
      e += straightGain;
    } else {
      px += sx;
      py += sy;
      e += diagonalGain;
    }
  }
  return NoCollision;
}

// The trace of a particle at (x, y) moving by (vx, vy): from the cell it stands in to the cell
// nearest to where the velocity leads. (cx, cy) ends as TraceMove leaves it.
inline Collision TraceStep(const Terrain& t, float x, float y, float vx, float vy, int32_t& cx,
                           int32_t& cy) {
  cx = Truncate(x);
  cy = Truncate(y);
  return TraceMove(t, cx, cy, RoundNearest(x + vx), RoundNearest(y + vy));
}

// Reflects the velocity by the surface the collision met; both components change at once.
inline void Reflect(Collision code, float& vx, float& vy) {
  const float oldX = vx, oldY = vy;
  switch (code) {
    case NoCollision: break;
    case HitTop:
    case HitBottom: vy = -oldY; break;
    case HitLeft:
    case HitRight: vx = -oldX; break;
    case SlopeDownLeft:
    case SlopeUpRight: vx = oldY; vy = oldX; break;
    case SlopeDownRight:
    case SlopeUpLeft: vx = -oldY; vy = -oldX; break;
    case Reverse: vx = -oldX; vy = -oldY; break;
  }
}

// A particle that met nothing moves by its velocity damped by Drag.
inline void MoveFreely(Particle& p) {
  p.VX *= p.Drag;
  p.VY *= p.Drag;
  p.X += p.VX;
  p.Y += p.VY;
}

}  // namespace game
