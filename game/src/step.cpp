// The particle step: forces, the line trace through the grid, the collision response and
// the impact of explosive particles. Reads and writes only the bound grid and pool.
#include <algorithm>
#include <cstdlib>

#include "state.h"

namespace game {
namespace {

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
Collision Classify(const Terrain& t, int32_t x, int32_t y) {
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
Collision TraceMove(const Terrain& t, int32_t& cx, int32_t& cy, int32_t tx, int32_t ty) {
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

// Reflects the velocity by the surface the collision met; both components change at once.
void Reflect(Collision code, float& vx, float& vy) {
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

// An explosive particle that hit blasts a crater around its cell (x, y), queues the crater
// for the screen, pushes its surroundings away for a few steps and is marked to die now.
void ParticleImpact(Particle& p, int32_t x, int32_t y) {
  const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(x) - 1);
  const int32_t top = static_cast<int32_t>(static_cast<uint32_t>(y) - 1);
  DigCrater(left, top);
  PushUpdateRect(UpdateRect{left, top, 3, 3});
  p.Life = 1;
  Force push{};
  push.X = p.X;
  push.Y = p.Y;
  push.Kind = ForcePoint;
  push.Strength = -30.0f;
  push.Life = 4;
  InsertForce(&push);
}

}  // namespace
}  // namespace game

using namespace game;

extern "C" {

GAME_API int32_t AdvancePState(void) {
  UpdateForces();
  if (pool.first == 0) return -1;

  const Terrain t = terrain;
  Particle* const records = pool.records;
  uint32_t ref = pool.first;
  while (ref != 0) {
    const int32_t slot = static_cast<int32_t>(ref - 1);
    Particle& p = records[slot];
    // Slots of the live list lie scattered in a large pool: fetch the next record while this
    // one is stepped. A hint only; the order and the results stay the same.
    if (p.Next != 0) __builtin_prefetch(&records[p.Next - 1], 1);

    const Acceleration a = SumForces(p.X, p.Y, 1.0f);
    p.VX += a.x;
    p.VY += a.y;
    int32_t cx = Truncate(p.X);
    int32_t cy = Truncate(p.Y);
    const Collision code = TraceMove(t, cx, cy, RoundNearest(p.X + p.VX), RoundNearest(p.Y + p.VY));
    Reflect(code, p.VX, p.VY);
    if (code != NoCollision) {
      p.X = static_cast<float>(cx);
      p.Y = static_cast<float>(cy);
      p.VX *= p.Bounce;
      p.VY *= p.Bounce;
      if (p.Explosive == 1) ParticleImpact(p, cx, cy);
    } else {
      p.VX *= p.Drag;
      p.VY *= p.Drag;
      p.X += p.VX;
      p.Y += p.VY;
    }

    // A removed record keeps its Next, so the walk goes on from it.
    ref = p.Next;
    const int64_t life = int64_t{p.Life} - 1;
    p.Life = static_cast<int32_t>(std::max<int64_t>(life, INT32_MIN));
    if (life <= 0 && !RemoveParticle(slot)) break;
  }
  return pool.liveCount;
}

}  // extern "C"
