// The floor of the step's benchmarks: a plain Bresenham walk over a grid's cells, as the step's
// trace walks them, without the trace's classification or response.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace bench {

// Walks from cell (x, y) towards (tx, ty) over a grid of width x height cells, reading each cell
// and stopping at the first solid one or the grid's edge, as the trace does. Returns the cells
// read.
inline int32_t WalkLine(const uint32_t* grid, int32_t width, int32_t height, int32_t x,
                        int32_t y, int32_t tx, int32_t ty) {
  const int32_t dx = std::abs(tx - x);
  const int32_t dy = std::abs(ty - y);
  const int32_t sx = tx < x ? -1 : 1;
  const int32_t sy = ty < y ? -1 : 1;
  const bool xMajor = dx >= dy;
  const int32_t major = xMajor ? dx : dy;
  const int32_t minor = xMajor ? dy : dx;
  int32_t error = 2 * minor - major;
  for (int32_t point = 0; point <= major; ++point) {
    if (x < 0 || y < 0 || x >= width || y >= height) return point;
    if (grid[static_cast<size_t>(y) * width + x] & 0x00FFFFFFu) return point + 1;
    if (error < 0) {
      (xMajor ? x : y) += xMajor ? sx : sy;
      error += 2 * minor;
    } else {
      x += sx;
      y += sy;
      error += 2 * (minor - major);
    }
  }
  return major + 1;
}

}  // namespace bench
