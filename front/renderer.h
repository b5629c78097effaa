// Renderer: draws each frame into the screen: the view of the terrain around the camera, the
// player's, the cursor's and the aim's markers, the particles, and the read-outs of the
// top-right corner.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game_library.h"
#include "input.h"
#include "overlay.h"
#include "platform/screen.h"
#include "player.h"
#include "terrain.h"

namespace skarrow {

// The view's top-left corner for the camera, kept inside the terrain where it fits.
struct ViewOrigin {
  int32_t Left;
  int32_t Top;
};
ViewOrigin ClampView(const Camera& camera, const TerrainSize& terrain);

// The four read-outs, top to bottom: frame rate, vertical sync, live particles and forces in
// use, each kReadoutLineHeight high from (kReadoutsLeft, kReadoutsTop).
inline constexpr int32_t kReadoutsLeft = 550, kReadoutsTop = 5, kReadoutLineHeight = 15;
inline constexpr int32_t kReadoutsBottom = kReadoutsTop + 4 * kReadoutLineHeight;
std::array<std::string, 4> Readouts(int32_t frameRate, bool vsync, GameLibrary& game);
// A non-negative number with a leading blank for its sign, a negative one with its minus.
std::string SignedText(int32_t value);

// The read-outs' text: white, "Terminal" at 9 points.
void PrepareReadouts(platform::Screen& screen);

// What one frame shows.
struct Scene {
  const Terrain& Ground;
  const Player& Hero;
  const Camera& View;
  const Controls& Input;
  int32_t FrameRate;
  const Note& Message;
  HelpCard& Help;
  uint32_t Now;  // the clock's milliseconds, for the note
  // Given, it receives the picture of the world and its read-outs, without the overlay.
  std::vector<uint32_t>* Capture = nullptr;
};

// Draws and presents one frame, with vertical sync while the controls have it on. A failure
// drops the rest of the frame silently, but for a library that cannot be bound, which would
// fail every frame alike and ends the run.
void RenderFrame(platform::Screen& screen, GameLibrary& game, const Scene& scene);

}  // namespace skarrow
