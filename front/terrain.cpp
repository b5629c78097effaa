// Terrain: the header check, the loader and the mouse tools.
#include "terrain.h"

#include "conversions.h"
#include "pictures/picture.h"
#include "platform/screen.h"

namespace skarrow {

namespace {

// Side in cells of the square a tool edits; it reaches right and down from the cursor, which is
// its top-left cell, not its centre.
constexpr int32_t kToolSize = 10;

}  // namespace

std::string TerrainPath(const Options& settings, platform::Host& host) {
  return settings.TerrainFile.empty() ? host.ProgramFolder() + "/" + kTerrainFile
                                      : settings.TerrainFile;
}

std::string TerrainName(const Options& settings) {
  return settings.TerrainFile.empty() ? std::string(kTerrainFile) : settings.TerrainFile;
}

TerrainSize ReadTerrainSize(const std::string& path) {
  const pictures::PictureSize size = pictures::ReadPictureSize(path);
  return TerrainSize{checked16(size.Width), checked16(size.Height)};
}

Terrain LoadTerrainPicture(const std::string& path, platform::Host& host) {
  // The loader polls the lambda while it works, so a stop request can end a long load early.
  pictures::Picture picture =
      pictures::LoadPicture(path, [&host] { return host.StopRequested(); });
  // The pixels are moved, not copied, so the grid stays the one copy in memory.
  return Terrain{std::move(picture.Pixels),
                 TerrainSize{checked16(picture.Width), checked16(picture.Height)}};
}

void RequireViewSize(const TerrainSize& size, const std::string& name) {
  constexpr int32_t kViewWidth = platform::Screen::kWidth;
  constexpr int32_t kViewHeight = platform::Screen::kHeight;
  // A terrain exactly as large as the view passes.
  if (size.Width < kViewWidth || size.Height < kViewHeight) {
    throw platform::RuntimeError(
        platform::error::kInvalidCall,
        "The terrain " + name + " is " + std::to_string(size.Width) + " x " +
            std::to_string(size.Height) + " pixels, smaller than the " +
            std::to_string(kViewWidth) + " x " + std::to_string(kViewHeight) + " view");
  }
}

void ApplyMouseTools(const Terrain& terrain, const Controls& controls) {
  auto applyTool = [&](auto edit) {
    const float right = static_cast<float>(terrain.Size.Width - 1);
    const float bottom = static_cast<float>(terrain.Size.Height - 1);
    for (int32_t i = 0; i < kToolSize; ++i) {
      for (int32_t j = 0; j < kToolSize; ++j) {
        const float x = controls.CursorX + static_cast<float>(i);
        const float y = controls.CursorY + static_cast<float>(j);
        // Tested before rounding, so the rounded cell always lies inside the grid: at width 1000,
        // x = 999 passes and 999.4 is skipped.
        if (x >= 0 && x <= right && y >= 0 && y <= bottom) {
          // Row by row: at width 1000, cell (3, 2) is 2003, whose bytes start at 8012.
          const size_t cell = static_cast<size_t>(round32(x)) +
                              static_cast<size_t>(round32(y)) *
                                  static_cast<size_t>(terrain.Size.Width);
          edit(&terrain[4 * cell]);
        }
      }
    }
  };
  if (controls.LeftButton) {
    applyTool([](uint8_t* cell) { cell[0] = cell[1] = cell[2] = cell[3] = 0; });
  }
  // Only blue is set, which already makes the cell solid; green and red stay. Running after the
  // dig, it leaves pure blue when both buttons are held.
  if (controls.RightButton) applyTool([](uint8_t* cell) { cell[0] = 255; });
}

// Craters queue rectangles during AdvancePState, which would pile up if nothing emptied the queue.
void FlushTerrainUpdates(GameLibrary& game) { game.ClearBufferUpdate(); }

}  // namespace skarrow
