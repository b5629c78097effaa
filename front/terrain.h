// Terrain: owns the terrain grid, loaded from black.bmp (or the bitmap or PNG the command line
// names), and the mouse tools that edit it. The grid is the picture the screen shows and the
// cells the library simulates on: one copy in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/game.h"
#include "game_library.h"
#include "input.h"
#include "options.h"
#include "platform/host.h"
#include "platform/pixel_memory.h"

namespace skarrow {

inline constexpr const char* kTerrainFile = "black.bmp";

// The grid: cell (x, y) at byte 4 * (x + y * width), bytes blue, green, red, spare. The library
// keeps its address from the binding on, so it never moves or changes size while the game runs.
struct Terrain {
  std::shared_ptr<platform::PixelMemory> Memory;  // none until the start-up loads it
  TerrainSize Size{};                             // in cells; bound with the grid

  uint8_t* Grid() const { return reinterpret_cast<uint8_t*>(Memory->Data()); }
  size_t Bytes() const { return 4 * Memory->Size(); }
  uint8_t& operator[](size_t index) const { return Grid()[index]; }
};

// The terrain file given on the command line, or black.bmp in the program's folder; and its
// name in messages, as the player gave it or the file's own.
std::string TerrainPath(const Options& settings, platform::Host& host);
std::string TerrainName(const Options& settings);

// The terrain's width and height from its first bytes, once they show a Windows bitmap or a
// PNG: error 321 for another file, 62 for a header cut short, 6 for a side over 32767.
TerrainSize ReadTerrainSize(const std::string& path);
// The terrain's pixels in memory of their own, which becomes the grid (errors as
// pictures::LoadPicture's); a load the host is asked to stop gives up at once.
Terrain LoadTerrainPicture(const std::string& path, platform::Host& host);
// Error 5 for a terrain smaller than the view: it could never be drawn.
void RequireViewSize(const TerrainSize& size, const std::string& name);

// The mouse tools at the cursor: the left button digs a 10 x 10 hole and the right one builds a
// blue block; cells outside the terrain are skipped.
void ApplyMouseTools(const Terrain& terrain, const Controls& controls);
// Every queued terrain rectangle shows already, since the screen's picture is the grid: the
// library's queue is only emptied.
void FlushTerrainUpdates(GameLibrary& game);

}  // namespace skarrow
