// Colours the landscape: each solid material has its own hue with a fine grain and broad
// shading, so craters and dug holes show against it. Open cells are exactly black.
#include <algorithm>

#include "terrain/landscape.h"
#include "terrain/random.h"

namespace terrain {
namespace {

constexpr uint32_t kGrainSeed = 101;
constexpr uint32_t kShadeSeed = 102;
// No channel of a solid cell goes below this, so nothing solid can ever read as open.
constexpr int kDarkest = 24;

struct Hue {
  int r;
  int g;
  int b;
  int grain;  // amplitude of the per-cell brightness jitter
};

// Blue is left out on purpose: built blocks are pure blue and must stand out.
Hue HueOf(Material m) {
  switch (m) {
    case Material::Grass:
      return {58, 150, 46, 14};
    case Material::Earth:
      return {124, 84, 48, 10};
    case Material::Clay:
      return {156, 96, 62, 9};
    case Material::Rock:
      return {124, 120, 126, 12};
    case Material::Gravel:
      return {100, 96, 104, 16};
    case Material::Bedrock:
      return {62, 56, 64, 8};
    case Material::Sky:
    case Material::Cave:
      break;
  }
  return {0, 0, 0, 0};
}

uint8_t Channel(int value) { return static_cast<uint8_t>(std::clamp(value, kDarkest, 255)); }

}  // namespace

Image PaintLandscape(const MaterialMap& materials) {
  Image image(materials.width, materials.height, Rgb{});
  for (int y = 0; y < materials.height; ++y) {
    for (int x = 0; x < materials.width; ++x) {
      const Material m = materials.At(x, y);
      if (IsOpen(m)) continue;
      const Hue hue = HueOf(m);
      const int span = 2 * hue.grain + 1;
      int light =
          static_cast<int>(Hash32(x, y, kGrainSeed) % static_cast<uint32_t>(span)) - hue.grain;
      light += static_cast<int>(
          10.0f * ValueNoise2(static_cast<float>(x), static_cast<float>(y), 28.0f, kShadeSeed));
      // Stone darkens with depth.
      if (m == Material::Rock || m == Material::Gravel) light -= y / 30;
      // The blades at the very top catch the light.
      if (m == Material::Grass && y > 0 && materials.At(x, y - 1) == Material::Sky) light += 40;
      image.At(x, y) = {Channel(hue.r + light), Channel(hue.g + light), Channel(hue.b + light)};
    }
  }
  return image;
}

}  // namespace terrain
