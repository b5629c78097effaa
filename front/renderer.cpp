// Renderer: the frame drawn straight into the screen's pixel memory.
#include "renderer.h"

#include <algorithm>
#include <cstring>

#include "conversions.h"

namespace skarrow {

namespace {

constexpr int32_t kWidth = platform::Screen::kWidth;
constexpr int32_t kHeight = platform::Screen::kHeight;
// Blue 255, green 255, red 127, spare 0 as one little-endian word.
constexpr uint32_t kMarkerColour = 0x007FFFFF;

// The view: the terrain's cells under it, row by row.
void DrawView(uint32_t* frame, const Terrain& terrain, const ViewOrigin& view) {
  // Each terrain cell is copied as a finished 32-bit pixel, with no conversion. The rows read are
  // those from view.Top on, so the view has to come from ClampView and not straight from the
  // camera.
  const auto* grid = reinterpret_cast<const uint32_t*>(terrain.Grid());
  const auto width = static_cast<size_t>(terrain.Size.Width);
  for (int32_t row = 0; row < kHeight; ++row) {
    // Source rows are the terrain's width apart and frame rows kWidth apart, which is why the copy
    // goes row by row.
    std::memcpy(frame + static_cast<size_t>(row) * kWidth,
                grid + (static_cast<size_t>(view.Top) + row) * width + view.Left,
                kWidth * sizeof(uint32_t));
  }
}

// A marker box of width x height at (x, y), clipped to the frame.
void DrawMarker(uint32_t* frame, int64_t x, int64_t y, int32_t width, int32_t height) {
  // The right and bottom edges are exclusive, and 64-bit sums keep x + width from overflowing. A
  // box 6 wide at x = -2 fills columns 0 to 3.
  const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(x + width, kWidth);
  const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(y + height, kHeight);
  for (int64_t row = top; row < bottom; ++row) {
    // A box wholly off one side ends up with right below left: at x = -10 and width 6 they are -4
    // and 0. Taking the larger makes the range empty, where std::fill would otherwise run past its
    // end.
    std::fill(frame + row * kWidth + left, frame + row * kWidth + std::max(left, right),
              kMarkerColour);
  }
}

// Later steps paint over earlier ones, so the order decides what stays visible: terrain, markers,
// particles, read-outs, then the overlay. The capture is copied just before the overlay for that
// reason.
void DrawFrame(platform::Screen& screen, GameLibrary& game, const Scene& scene) {
  uint32_t* frame = screen.Frame();
  const ViewOrigin view = ClampView(scene.View, scene.Ground.Size);
  DrawView(frame, scene.Ground, view);

  const Player& player = scene.Hero;
  // The box is 6 x 10, twice the half sizes PlacePlayer sets, and does not follow later changes to
  // them. With the view at (0, 0), a player at (15, 10) gets a box from (12, 5).
  DrawMarker(frame, round32(double{player.X} - player.HalfWidth - view.Left),
             round32(double{player.Y} - player.HalfHeight - view.Top), 6, 10);
  DrawMarker(frame, round32(double{scene.Input.CursorX} - view.Left),
             round32(double{scene.Input.CursorY} - view.Top), 3, 3);
  DrawMarker(frame, int64_t{player.AimX} - view.Left, int64_t{player.AimY} - view.Top, 3, 3);

  game.RenderParticles(frame, checked16(kWidth), checked16(kHeight), checked16(view.Left),
                       checked16(view.Top), checked16(kWidth));
  // The lines start at y = 5, 20, 35 and 50, which leaves y at 65, the kReadoutsBottom handed to
  // the overlay.
  int32_t y = kReadoutsTop;
  for (const std::string& text : Readouts(scene.FrameRate, scene.Input.Vsync, game)) {
    screen.DrawText(kReadoutsLeft, y, text);
    y += kReadoutLineHeight;
  }
  if (scene.Capture) scene.Capture->assign(frame, frame + size_t{kWidth} * kHeight);
  DrawOverlay(screen, OverlayScene{scene.Input, scene.Message, scene.Help, scene.Now, view.Left,
                                   view.Top, kReadoutsBottom});
  screen.Present(scene.Input.Vsync);
}

}  // namespace

// The far edge is tested after the near one. On a terrain 100 cells wider than the view, a camera
// at X = 150 gives 100 and one at -20 gives 0.
ViewOrigin ClampView(const Camera& camera, const TerrainSize& terrain) {
  int32_t left = camera.X < 0 ? 0 : camera.X;
  int32_t top = camera.Y < 0 ? 0 : camera.Y;
  if (checked32(int64_t{left} + kWidth) >= terrain.Width) left = terrain.Width - kWidth;
  if (checked32(int64_t{top} + kHeight) >= terrain.Height) top = terrain.Height - kHeight;
  return {left, top};
}

std::array<std::string, 4> Readouts(int32_t frameRate, bool vsync, GameLibrary& game) {
  return {"FPS: " + std::to_string(frameRate), vsync ? "VSYNC ON" : "VSYNC OFF",
          SignedText(game.ReturnParticlesUsed()), SignedText(game.ReturnForcesUsed())};
}

// So 7 becomes " 7", 0 becomes " 0" and -7 stays "-7".
std::string SignedText(int32_t value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits : std::string(1, ' ').append(digits);
}

// DrawFrame sets neither colour nor font before drawing the read-outs, so it relies on this having
// run first.
void PrepareReadouts(platform::Screen& screen) {
  screen.SetTextColour(255, 255, 255);
  screen.SetFont(platform::Font{"Terminal", 9, false});
}

// Only platform::RuntimeError is caught here; other exceptions pass through. When a step before
// Present throws, that frame is not presented, and Capture keeps its old contents if the throw
// came before the copy.
void RenderFrame(platform::Screen& screen, GameLibrary& game, const Scene& scene) {
  try {
    DrawFrame(screen, game, scene);
  } catch (const platform::RuntimeError& error) {
    // The rest of this frame is dropped; the next frame starts afresh.
    if (IsBindFailure(error)) throw;
  }
}

}  // namespace skarrow
