// Graphics: the display and its surfaces, the terrain loaded from black.bmp into TerrainSurface
// and the terrain grid, and the drawing of every frame with its markers and read-outs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "declarations.h"

namespace skarrow {

inline constexpr const char* kTerrainFile = "black.bmp";

// Takes the screen at 640 x 480 x 32, creates the primary surface and its back buffer, then
// creates the sprite and terrain surfaces and fills the terrain grid from black.bmp. A terrain
// smaller than the view is refused: it could never be drawn.
void InitDisplay(State& state);

// Draws and flips one frame; a failure drops the rest of the frame silently. Waits (pumping
// the window) while the display is lost, then rebuilds the surfaces from the terrain grid.
void RenderFrame(State& state);
// Copies the whole terrain grid into TerrainSurface.
void RefreshTerrainSurface(State& state);

// A rectangle of terrain cells, grown cell by cell; empty until a cell is added.
struct CellRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right and Bottom exclusive

  bool Empty() const { return Right <= Left || Bottom <= Top; }
  void Add(int32_t x, int32_t y) {
    if (Empty()) {
      *this = {x, y, x + 1, y + 1};
      return;
    }
    Left = std::min(Left, x);
    Top = std::min(Top, y);
    Right = std::max(Right, x + 1);
    Bottom = std::max(Bottom, y + 1);
  }
};
// Copies the grid's cells inside rect, which lies inside the terrain, into TerrainSurface.
void RefreshTerrainRect(State& state, const CellRect& rect);
// Copies the library's queued terrain rectangles into TerrainSurface.
void FlushTerrainUpdates(State& state);

// The view's top-left corner for the camera, kept inside the terrain where it fits.
struct ViewOrigin {
  int32_t Left;
  int32_t Top;
};
ViewOrigin ClampView(const State& state);

// The four read-outs of the top-right corner, top to bottom: frame rate, vertical sync, live
// particles and forces in use.
std::array<std::string, 4> Readouts(State& state);

// A non-negative number with a leading blank for its sign, a negative one with its minus.
std::string SignedText(int32_t value);

}  // namespace skarrow
