// Plain in-memory pictures: a grid of materials and a grid of colours, x fastest, row 0 on top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace terrain {

// What a cell of the landscape is made of. Sky and Cave are open; everything else is solid.
enum class Material : uint8_t { Sky, Cave, Grass, Earth, Clay, Rock, Gravel, Bedrock };

inline bool IsOpen(Material m) { return m == Material::Sky || m == Material::Cave; }

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

template <typename Cell>
struct Grid {
  Grid(int w, int h, Cell fill)
      : width(w), height(h), cells(static_cast<std::size_t>(w) * h, fill) {}

  bool Contains(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  Cell& At(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
  const Cell& At(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }

  int width;
  int height;
  std::vector<Cell> cells;
};

using MaterialMap = Grid<Material>;
using Image = Grid<Rgb>;

}  // namespace terrain
