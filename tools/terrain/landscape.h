// The game's default landscape: where the ground, caves, islands and features lie, and how
// each material is coloured. The same picture comes out of every run.
#pragma once

#include "terrain/image.h"

namespace terrain {

constexpr int kLandscapeWidth = 1280;
constexpr int kLandscapeHeight = 960;

// The materials of every cell: sky above rolling ground, earth over rock over bedrock,
// caverns joined by tunnels, overhangs and floating islands.
MaterialMap ShapeLandscape();

// Colours a material map: open cells black, every solid material its own shaded colour.
Image PaintLandscape(const MaterialMap& materials);

inline Image GenerateLandscape() { return PaintLandscape(ShapeLandscape()); }

}  // namespace terrain
