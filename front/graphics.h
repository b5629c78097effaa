// Graphics: the display and its surfaces, the terrain loaded from black.bmp into TerrainSurface
// and the terrain grid, and the drawing of every frame with its markers and read-outs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "declarations.h"

namespace skarrow {

inline constexpr const char* kTerrainFile = "black.bmp";

// The terrain given on the command line, or black.bmp in the program's folder.
std::string TerrainPath(State& state);

// Takes the screen at 640 x 480 x 32, creates the primary surface and its back buffer, then
// creates the sprite and terrain surfaces and fills the terrain grid from black.bmp. A terrain
// smaller than the view is refused: it could never be drawn.
void InitDisplay(State& state);

// Shutdown, in this order: releases the off-screen surfaces and the terrain grid; gives the
// display mode back; sets the normal cooperative level. Each does nothing without a display.
void DestroyBuffers(State& state);
void RestoreDisplayMode(State& state);
void ResetCooperativeLevel(State& state);

// Draws and flips one frame; a failure drops the rest of the frame silently. Waits (pumping
// the window) while the display is lost, then rebuilds the surfaces from the terrain grid. A
// quit that a pump brought ends it there.
void RenderFrame(State& state);
// A pump point: the input snapshot goes to the controls, and a window that asks for its
// picture again gets the last one shown.
void Pump(State& state);
void Redraw(State& state);
// Copies the whole terrain grid into TerrainSurface.
void RefreshTerrainSurface(State& state);
// The mouse tools at the cursor, in the terrain grid: the left button digs a 10 x 10 hole and
// the right one builds a blue block; cells outside the terrain are skipped. The cells a tool
// changed then go to the terrain surface; the whole terrain goes there while the refresh
// switch is on.
void ApplyMouseTools(State& state);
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
