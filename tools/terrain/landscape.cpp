// Shapes the default landscape, left to right: the start's terraces, the fountain's valley,
// rolling hills with a cliff and a mesa; under them caverns joined by tunnels; islands above.
#include "terrain/landscape.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>

#include "terrain/random.h"

namespace terrain {
namespace {

constexpr int kWidth = kLandscapeWidth;
constexpr int kHeight = kLandscapeHeight;

// One seed for each noise layer, so that the layers do not follow each other.
enum Seed : uint32_t {
  kHillSeed = 11,
  kBumpSeed,
  kEarthDepthSeed,
  kClaySeed,
  kGravelSeed,
  kPocketSeed,
  kCavernEdgeSeed,
  kIslandSeed,
  kBedrockSeed,
  kTunnelSeed,
};

int RoundToInt(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// The ground from column `begin` on (until the next terrace) tops out at `row`.
struct Terrace {
  int begin;
  int row;
};

// The start stands on the first terrace; walking right climbs steps of 2, 3, 4, 1 and 3 rows,
// then the ground drops in two falls into the fountain's valley.
constexpr Terrace kStartTerraces[] = {{0, 40},   {36, 38},  {60, 35},  {84, 31},
                                      {108, 30}, {132, 27}, {200, 70}, {220, 130}};
// The valley's floor is a bowl under the fountain, deepest at its middle.
constexpr int kBowlBegin = 240;
constexpr int kBowlEnd = 400;
constexpr int kBowlRim = 250;
constexpr int kBowlDepth = 30;
// Out of the valley: a 7-row wall that takes a jump, then steps of 3, 4 and 2 rows.
constexpr Terrace kValleyExit[] = {{400, 243}, {420, 240}, {440, 236}, {460, 234}};
// Rolling hills from here to the right edge, rising gently out of the last step.
constexpr int kHillsBegin = 480;
constexpr int kHillsBase = 234;
constexpr int kHillsRamp = 80;
// A cliff too high to climb back up: the ground right of it lies lower.
constexpr int kCliffColumn = 860;
constexpr int kCliffDrop = 36;
// A flat-topped mesa, too high to jump onto from the ground but for a ledge on its left face,
// a jump above the ground and a jump below the top.
constexpr int kMesaBegin = 1000;
constexpr int kMesaEnd = 1090;
constexpr int kMesaHeight = 100;
constexpr int kMesaLedgeDrop = 50;

constexpr int kGrassRows = 4;  // grass on the top rows of earth under open sky

int TerraceRow(std::span<const Terrace> terraces, int x) {
  int row = terraces.front().row;
  for (const Terrace& t : terraces) {
    if (x >= t.begin) row = t.row;
  }
  return row;
}

int RollingRow(int x) {
  const float ramp = std::min(1.0f, static_cast<float>(x - kHillsBegin) / kHillsRamp);
  const float fx = static_cast<float>(x);
  const float rolling =
      75.0f * ValueNoise1(fx, 170.0f, kHillSeed) + 16.0f * ValueNoise1(fx, 41.0f, kBumpSeed);
  int row = kHillsBase + RoundToInt(rolling * ramp);
  if (x >= kCliffColumn) row += kCliffDrop;
  return std::clamp(row, 150, 330);
}

int MesaTop() { return RollingRow(kMesaBegin - 1) - kMesaHeight; }

int HillRow(int x) { return x >= kMesaBegin && x < kMesaEnd ? MesaTop() : RollingRow(x); }

// The top row of the ground in column x.
int GroundRow(int x) {
  if (x < kBowlBegin) return TerraceRow(kStartTerraces, x);
  if (x < kBowlEnd) {
    const float t = static_cast<float>(x - (kBowlBegin + kBowlEnd) / 2) /
                    static_cast<float>((kBowlEnd - kBowlBegin) / 2);
    return kBowlRim + RoundToInt(kBowlDepth * (1.0f - t * t));
  }
  if (x < kHillsBegin) return TerraceRow(kValleyExit, x);
  return HillRow(x);
}

int EarthDepth(int x) {
  return 45 + RoundToInt(18.0f * ValueNoise1(static_cast<float>(x), 90.0f, kEarthDepthSeed));
}

int BedrockRow(int x) {
  return kHeight - 16 + RoundToInt(4.0f * ValueNoise1(static_cast<float>(x), 40.0f, kBedrockSeed));
}

// The solid material at (x, y), `depth` rows below the top of the body it belongs to.
Material SolidAt(int x, int y, int depth) {
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  if (y >= BedrockRow(x)) return Material::Bedrock;
  if (depth < EarthDepth(x)) {
    return BlendedNoise2(fx, fy, 22.0f, kClaySeed) > 0.3f ? Material::Clay : Material::Earth;
  }
  return BlendedNoise2(fx, fy, 18.0f, kGravelSeed) > 0.38f ? Material::Gravel : Material::Rock;
}

void FillGround(MaterialMap& map) {
  for (int x = 0; x < map.width; ++x) {
    const int top = GroundRow(x);
    for (int y = top; y < map.height; ++y) map.At(x, y) = SolidAt(x, y, y - top);
  }
}

// A solid slab of earth over the cells [x0, x1) x [y0, y1).
void AddSlab(MaterialMap& map, int x0, int x1, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (map.Contains(x, y)) map.At(x, y) = SolidAt(x, y, y - y0);
    }
  }
}

// Shelves that stick out over open ground: the cliff's upper edge, the mesa's right lip,
// and the ledge on the mesa's left face that is a jump from the ground and a jump below its top.
void AddOverhangs(MaterialMap& map) {
  const int cliffTop = GroundRow(kCliffColumn - 1);
  AddSlab(map, kCliffColumn, kCliffColumn + 22, cliffTop, cliffTop + 9);
  AddSlab(map, kMesaEnd, kMesaEnd + 20, MesaTop(), MesaTop() + 11);
  const int ledge = MesaTop() + kMesaLedgeDrop;
  AddSlab(map, kMesaBegin - 14, kMesaBegin, ledge, ledge + 6);
}

// A floating island: a flat top with a rounded underside of earth over rock.
struct Island {
  int centreX;
  int top;
  int halfWidth;
  int thickness;
};

// Two float high above the hills; one hangs low enough to jump onto from the hill beside it,
// one is a running jump from the mesa's top.
constexpr Island kIslands[] = {
    {575, 118, 60, 26}, {735, 185, 46, 16}, {880, 140, 66, 30}, {1185, 150, 62, 24}};

void AddIslands(MaterialMap& map) {
  for (const Island& island : kIslands) {
    for (int x = island.centreX - island.halfWidth; x <= island.centreX + island.halfWidth; ++x) {
      const float t = static_cast<float>(x - island.centreX) / static_cast<float>(island.halfWidth);
      const float edge = 2.0f * ValueNoise1(static_cast<float>(x), 9.0f, kIslandSeed);
      const int top = island.top + RoundToInt(edge + 3.0f * t * t);
      const int bottom = island.top + RoundToInt(island.thickness * (1.0f - t * t) + edge);
      for (int y = top; y <= bottom; ++y) {
        map.At(x, y) =
            y - top < island.thickness / 2 ? SolidAt(x, y, y - top) : SolidAt(x, y, kHeight);
      }
    }
  }
}

void Carve(MaterialMap& map, int x, int y) {
  if (map.Contains(x, y) && !IsOpen(map.At(x, y))) map.At(x, y) = Material::Cave;
}

// A cavern: an ellipse whose edge the noise roughens.
struct Cavern {
  int centreX;
  int centreY;
  int radiusX;
  int radiusY;
};

constexpr Cavern kCaverns[] = {
    {150, 330, 85, 38},  {600, 560, 110, 48}, {1000, 480, 95, 42},
    {400, 790, 150, 48}, {960, 810, 120, 55},
};

void CarveCaverns(MaterialMap& map) {
  for (const Cavern& c : kCaverns) {
    for (int y = c.centreY - 2 * c.radiusY; y <= c.centreY + 2 * c.radiusY; ++y) {
      for (int x = c.centreX - 2 * c.radiusX; x <= c.centreX + 2 * c.radiusX; ++x) {
        const float dx = static_cast<float>(x - c.centreX) / static_cast<float>(c.radiusX);
        const float dy = static_cast<float>(y - c.centreY) / static_cast<float>(c.radiusY);
        const float rough = 0.35f * BlendedNoise2(static_cast<float>(x), static_cast<float>(y),
                                                  21.0f, kCavernEdgeSeed);
        if (dx * dx + dy * dy < 1.0f + rough) Carve(map, x, y);
      }
    }
  }
}

struct Point {
  float x;
  float y;
};

void CarveDisc(MaterialMap& map, Point centre, int radius) {
  const int cx = RoundToInt(centre.x);
  const int cy = RoundToInt(centre.y);
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (dx * dx + dy * dy <= radius * radius) Carve(map, cx + dx, cy + dy);
    }
  }
}

// A tunnel follows its waypoints, wandering a little between them, wide enough to walk.
struct Tunnel {
  int radius;
  std::initializer_list<Point> waypoints;
};

void CarveTunnel(MaterialMap& map, const Tunnel& tunnel, HashStream& random) {
  constexpr float kStride = 24.0f;  // cells between the tunnel's wandering bends
  constexpr float kWander = 6.0f;
  Point from = *tunnel.waypoints.begin();
  for (auto it = tunnel.waypoints.begin() + 1; it != tunnel.waypoints.end(); ++it) {
    const Point to = *it;
    const float length =
        std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
    const int bends = std::max(1, static_cast<int>(length / kStride));
    for (int bend = 1; bend <= bends; ++bend) {
      const float t = static_cast<float>(bend) / static_cast<float>(bends);
      Point next{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      if (bend < bends) {
        next.x += random.Uniform(-kWander, kWander);
        next.y += random.Uniform(-kWander, kWander);
      }
      const float stepX = next.x - from.x;
      const float stepY = next.y - from.y;
      const int steps = std::max(1, static_cast<int>(std::sqrt(stepX * stepX + stepY * stepY)));
      for (int s = 0; s <= steps; ++s) {
        const float u = static_cast<float>(s) / static_cast<float>(steps);
        CarveDisc(map, {from.x + stepX * u, from.y + stepY * u}, tunnel.radius);
      }
      from = next;
    }
  }
}

void CarveTunnels(MaterialMap& map) {
  const auto surface = [](int x) { return static_cast<float>(GroundRow(x)); };
  const Tunnel tunnels[] = {
      // A mouth in the valley's left wall, level with the bowl's rim, down to the first cavern.
      {12, {{244, 238}, {215, 252}, {190, 285}, {160, 322}}},
      // The first cavern down to the deep one.
      {11, {{205, 355}, {255, 450}, {300, 560}, {340, 680}, {385, 760}}},
      // An entrance in the hills down to the second cavern.
      {11, {{530, surface(530)}, {556, 330}, {578, 420}, {598, 520}}},
      {11, {{520, 590}, {470, 680}, {430, 760}}},
      // The long passage along the bottom.
      {12, {{540, 800}, {650, 815}, {760, 805}, {860, 812}}},
      {11, {{1010, 760}, {1030, 650}, {1010, 540}}},
      {11, {{710, 550}, {800, 520}, {905, 490}}},
      // Out from under the mesa to the surface near the right edge.
      {11, {{1080, 470}, {1160, 420}, {1220, 360}, {1248, surface(1248)}}},
  };
  HashStream random(kTunnelSeed);
  for (const Tunnel& tunnel : tunnels) CarveTunnel(map, tunnel, random);
}

// Small sealed pockets in the rock that craters and digging break into.
void CarvePockets(MaterialMap& map) {
  constexpr int kPockets = 70;
  HashStream random(kPocketSeed);
  for (int i = 0; i < kPockets; ++i) {
    const Point centre{random.Uniform(0.0f, kWidth), random.Uniform(380.0f, kHeight - 40.0f)};
    const float radiusX = random.Uniform(4.0f, 12.0f);
    const float radiusY = random.Uniform(3.0f, 7.0f);
    for (int y = static_cast<int>(centre.y - radiusY); y <= static_cast<int>(centre.y + radiusY);
         ++y) {
      for (int x = static_cast<int>(centre.x - radiusX); x <= static_cast<int>(centre.x + radiusX);
           ++x) {
        const float dx = (static_cast<float>(x) - centre.x) / radiusX;
        const float dy = (static_cast<float>(y) - centre.y) / radiusY;
        if (dx * dx + dy * dy < 1.0f && map.Contains(x, y) && map.At(x, y) == Material::Rock) {
          map.At(x, y) = Material::Cave;
        }
      }
    }
  }
}

// Earth whose cell above is open sky grows grass on its top rows.
void GrowGrass(MaterialMap& map) {
  for (int x = 0; x < map.width; ++x) {
    for (int y = 1; y < map.height; ++y) {
      if (map.At(x, y - 1) != Material::Sky || IsOpen(map.At(x, y))) continue;
      for (int row = y; row < std::min(y + kGrassRows, map.height); ++row) {
        Material& m = map.At(x, row);
        if (m != Material::Earth && m != Material::Clay) break;
        m = Material::Grass;
      }
    }
  }
}

}  // namespace

MaterialMap ShapeLandscape() {
  MaterialMap map(kWidth, kHeight, Material::Sky);
  FillGround(map);
  AddOverhangs(map);
  AddIslands(map);
  CarveCaverns(map);
  CarveTunnels(map);
  CarvePockets(map);
  GrowGrass(map);
  return map;
}

}  // namespace terrain
