// Graphics: the surfaces, the terrain (one copy in memory: the surface the screen shows is the
// grid the library simulates on) and the frame renderer.
#include "graphics.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "error_logging.h"

namespace skarrow {

namespace {

using platform::Rect;
using platform::Surface;
using platform::SurfaceDesc;

constexpr int32_t kToolSize = 10;
// The markers are cut from the sprite surface's top-left 10 x 10 pixels.
constexpr int32_t kMarkerBoxSize = 10;
// Blue 255, green 255, red 127, spare 0 as one little-endian cell.
constexpr uint32_t kMarkerColour = 0x007FFFFF;

SurfaceDesc OffscreenDesc(int32_t width, int32_t height) {
  SurfaceDesc desc;
  desc.Flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
  desc.Caps = platform::DDSCAPS_OFFSCREENPLAIN;
  desc.Width = width;
  desc.Height = height;
  return desc;
}

// True when the locked terrain surface's pixels are the grid's own cells, as the program makes
// it: then a copy from the grid into it has nothing to do.
bool LiesOverTheGrid(const State& state, const uint8_t* pixels) {
  return pixels == state.TerrainBytes.data();
}

// Runs use(pixels) on the surface locked over (0, 0)-(width, height), and unlocks it also when
// use fails, so that a dropped frame leaves no surface locked.
template <typename Use>
void WithLocked(Surface& surface, int32_t width, int32_t height, Use use) {
  const Rect whole{0, 0, width, height};
  uint8_t* pixels = surface.Lock(whole, platform::DDLOCK_WAIT);
  try {
    use(pixels);
  } catch (...) {
    try {
      surface.Unlock(whole);
    } catch (const platform::RuntimeError&) {
      // The first failure is the one that counts.
    }
    throw;
  }
  surface.Unlock(whole);
}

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
void RefreshTerrainRect(State& state, const CellRect& rect) {
  const int32_t width = state.GridSize.Width;
  WithLocked(Existing(state.TerrainSurface), width, state.GridSize.Height, [&](uint8_t* pixels) {
    if (LiesOverTheGrid(state, pixels)) return;
    state.Game.BltMe(pixels, state.TerrainBytes.data(), rect.Right - rect.Left,
                     rect.Bottom - rect.Top, rect.Left, rect.Top, width, rect.Left, rect.Top,
                     width);
  });
}

// The terrain's name in messages: as the player gave it, or the file's own name.
std::string TerrainName(const State& state) {
  const std::string& given = state.Settings.TerrainFile;
  return given.empty() ? std::string(kTerrainFile) : given;
}

int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[offset]) |
                              static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                              static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

uint32_t ReadBigEndian32(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<uint32_t>(bytes[offset + 2]) << 8 | static_cast<uint32_t>(bytes[offset + 3]);
}

[[noreturn]] void NotA(const char* format, const std::string& path, const std::string& why) {
  throw platform::RuntimeError(platform::error::kInvalidFileFormat, "Invalid file format: " +
                                                                        path + " is not a " +
                                                                        format + " (" + why + ")");
}

[[noreturn]] void EndsWithinItsHeader(const std::string& path) {
  throw platform::RuntimeError(platform::error::kInputPastEnd,
                               "Input past end of file: " + path + " ends within its header");
}

TerrainSize CheckedTerrainSize(const std::string& path, int64_t width, int64_t height) {
  try {
    return TerrainSize{checked16(width), checked16(height)};
  } catch (const platform::RuntimeError&) {
    throw platform::RuntimeError(platform::error::kOverflow,
                                 "Overflow: " + path + " is " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels; a side is at most 32767");
  }
}

bool IsPng(const std::vector<uint8_t>& bytes) {
  constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= sizeof kSignature &&
         std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

// A PNG's width and height from its first chunk, which must be its header: bytes 16 to 23,
// big-endian.
TerrainSize ReadPngSize(const std::string& path, const std::vector<uint8_t>& bytes) {
  constexpr size_t kHeaderBytes = 24;
  if (bytes.size() < kHeaderBytes) EndsWithinItsHeader(path);
  if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
    NotA("PNG", path, "its first chunk is not its header");
  }
  return CheckedTerrainSize(path, ReadBigEndian32(bytes, 16), ReadBigEndian32(bytes, 20));
}

// The terrain's width and height: a bitmap's from its info header, bytes 18 to 25, or a PNG's
// from its own header, once the file is known to be one of them; nothing after the header is
// read.
TerrainSize ReadTerrainSize(State& state) {
  constexpr size_t kHeaderBytes = 26;
  constexpr uint32_t kInfoHeaderBytes = 40;
  constexpr uint32_t kOs2HeaderBytes = 12;
  const std::string path = TerrainPath(state);
  const std::vector<uint8_t> bytes = state.HostServices.ReadFileBytes(path, kHeaderBytes);
  if (IsPng(bytes)) return ReadPngSize(path, bytes);
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    NotA("Windows bitmap or a PNG", path, "it begins with neither \"BM\" nor the PNG signature");
  }
  if (bytes.size() < kHeaderBytes) EndsWithinItsHeader(path);
  const auto headerBytes = static_cast<uint32_t>(ReadInt32(bytes, 14));
  if (headerBytes == kOs2HeaderBytes) {
    NotA("Windows bitmap", path, "its header is an OS/2 header of 12 bytes");
  }
  if (headerBytes < kInfoHeaderBytes) {
    NotA("Windows bitmap", path, "its header has only " + std::to_string(headerBytes) + " bytes");
  }
  return CheckedTerrainSize(path, ReadInt32(bytes, 18), ReadInt32(bytes, 22));
}

void CreateSpriteSurface(State& state) {
  state.SpriteSurface.reset();
  LogLine(state, "Creating another surface..");
  state.SpriteSurface =
      Existing(state.Display).CreateSurface(OffscreenDesc(kViewWidth, kViewHeight));
  LogLine(state, kDone);
}

// The marker box, drawn apart from the grid so that the terrain's own corner stays as loaded,
// into the sprite surface's top-left corner.
void CopyBoxToSprite(State& state) {
  std::array<uint32_t, kMarkerBoxSize * kMarkerBoxSize> box;
  box.fill(kMarkerColour);
  LogLine(state, "Copying blue boxes to other surface..");
  WithLocked(Existing(state.SpriteSurface), kViewWidth, kViewHeight, [&](uint8_t* pixels) {
    state.Game.BltMe(pixels, box.data(), kMarkerBoxSize, kMarkerBoxSize, 0, 0, kViewWidth, 0,
                     0, kMarkerBoxSize);
  });
  LogLine(state, kDone);
}

void CopyTerrainToGrid(State& state) {
  LogLine(state, "Copying Terrain to Zunt array..");
  const int32_t width = state.GridSize.Width;
  const int32_t height = state.GridSize.Height;
  WithLocked(Existing(state.TerrainSurface), width, height, [&](uint8_t* pixels) {
    if (LiesOverTheGrid(state, pixels)) return;
    state.Game.BltMe(state.TerrainBytes.data(), pixels, width, height, 0, 0, width, 0, 0, width);
  });
  LogLine(state, kDone);
}

void RequireViewSize(const State& state, const TerrainSize& size) {
  if (size.Width < kViewWidth || size.Height < kViewHeight) {
    throw platform::RuntimeError(
        platform::error::kInvalidCall,
        "The terrain " + TerrainName(state) + " is " + std::to_string(size.Width) + " x " +
            std::to_string(size.Height) + " pixels, smaller than the " +
            std::to_string(kViewWidth) + " x " + std::to_string(kViewHeight) + " view");
  }
}

void CopyBoxAndTerrain(State& state) {
  CopyBoxToSprite(state);
  CopyTerrainToGrid(state);
}

// The sprite and terrain surfaces from black.bmp. The terrain is decoded once, into the terrain
// surface, whose memory becomes the grid.
void LoadTerrain(State& state) {
  CreateSpriteSurface(state);
  state.TerrainSurface.reset();

  const TerrainSize size = ReadTerrainSize(state);
  state.GridSize = size;
  LogLine(state, "Creating Terrain surface from bitmap..");
  state.TerrainSurface =
      Existing(state.Display)
          .CreateSurfaceFromFile(TerrainPath(state), OffscreenDesc(size.Width, size.Height));
  LogLine(state, kDone);
  RequireViewSize(state, size);

  state.TerrainBytes.Adopt(state.TerrainSurface->Memory());
  CopyBoxAndTerrain(state);
}

// After a lost display: both off-screen surfaces are made anew, the terrain surface over the
// grid, which keeps every crater, hole and block of the run.
void RebuildSurfaces(State& state) {
  Existing(state.Display).RestoreAllSurfaces();
  CreateSpriteSurface(state);
  state.TerrainSurface.reset();
  SurfaceDesc overTheGrid = OffscreenDesc(state.GridSize.Width, state.GridSize.Height);
  overTheGrid.Flags |= platform::DDSD_LPSURFACE;
  overTheGrid.Memory = state.TerrainBytes.Memory().get();
  state.TerrainSurface = Existing(state.Display).CreateSurface(overTheGrid);
  CopyBoxToSprite(state);
  RefreshTerrainSurface(state);
}

void BltMarker(State& state, int32_t x, int32_t y, int32_t width, int32_t height) {
  Existing(state.BackBuffer)
      .BltFast(x, y, Existing(state.SpriteSurface), Rect{0, 0, width, height},
               platform::DDBLTFAST_WAIT);
}

void DrawParticles(State& state, const ViewOrigin& view) {
  WithLocked(Existing(state.BackBuffer), state.ScreenWidth, state.ScreenHeight,
             [&](uint8_t* pixels) {
               state.Game.RenderParticles(pixels, checked16(state.ViewWidth),
                                          checked16(state.ViewHeight), checked16(view.Left),
                                          checked16(view.Top), checked16(state.ScreenWidth));
             });
}

void DrawReadouts(State& state) {
  Surface& back = Existing(state.BackBuffer);
  int32_t y = 5;
  for (const std::string& text : Readouts(state)) {
    back.DrawText(550, y, text, false);
    y += 15;
  }
}

// True exactly when the display can be drawn on.
bool DisplayReady(State& state) { return Existing(state.Display).TestCooperativeLevel() == 0; }

uint32_t FlipFlags(const State& state) {
  return state.Controls.Vsync ? platform::DDFLIP_WAIT : platform::DDFLIP_NOVSYNC;
}

void DrawFrame(State& state) {
  if (!state.GameRunning) return;

  bool displayLost = false;
  while (!DisplayReady(state)) {
    Pump(state);
    if (state.Controls.QuitRequested) return;
    displayLost = true;
  }
  Pump(state);
  if (state.Controls.QuitRequested) return;
  if (displayLost) RebuildSurfaces(state);

  const ViewOrigin view = ClampView(state);
  Existing(state.BackBuffer)
      .BltFast(0, 0, Existing(state.TerrainSurface),
               Rect{view.Left, view.Top, checked32(int64_t{view.Left} + state.ViewWidth),
                    checked32(int64_t{view.Top} + state.ViewHeight)},
               platform::DDBLTFAST_WAIT);

  BltMarker(state, round32(double{state.PlayerX} - state.PlayerHalfWidth - view.Left),
            round32(double{state.PlayerY} - state.PlayerHalfHeight - view.Top), 6, 10);
  BltMarker(state, round32(double{state.Controls.CursorX} - view.Left),
            round32(double{state.Controls.CursorY} - view.Top), 3, 3);
  BltMarker(state, checked32(int64_t{state.AimX} - view.Left),
            checked32(int64_t{state.AimY} - view.Top), 3, 3);

  DrawParticles(state, view);
  DrawReadouts(state);
  Existing(state.PrimarySurface).Flip(nullptr, FlipFlags(state));
}

}  // namespace

std::string TerrainPath(State& state) {
  const std::string& given = state.Settings.TerrainFile;
  return given.empty() ? state.HostServices.AppPath() + "/" + kTerrainFile : given;
}

void InitDisplay(State& state) {
  LogLine(state, "Starting DirectDraw..");
  state.Display = state.Platform.Dx().DirectDrawCreate("");
  platform::DirectDraw& display = Existing(state.Display);
  display.ShowWindow();
  LogLine(state, kDone);

  LogLine(state, "Setting fullscreen..");
  display.SetCooperativeLevel(platform::kMainWindow, platform::DDSCL_FULLSCREEN |
                                                   platform::DDSCL_EXCLUSIVE |
                                                   platform::DDSCL_ALLOWMODEX);
  LogLine(state, kDone);

  LogLine(state, "Setting 640x480x32..");
  display.SetDisplayMode(kViewWidth, kViewHeight, 32, 0, 0);
  LogLine(state, kDone);

  state.Game.InitGfxMode(1);
  state.ScreenWidth = kViewWidth;
  state.ScreenHeight = kViewHeight;

  LogLine(state, "Setting up Primary surface..");
  SurfaceDesc primary;
  primary.Flags = platform::DDSD_CAPS | platform::DDSD_BACKBUFFERCOUNT;
  primary.Caps =
      platform::DDSCAPS_PRIMARYSURFACE | platform::DDSCAPS_FLIP | platform::DDSCAPS_COMPLEX;
  primary.BackBufferCount = 1;
  state.PrimarySurface = display.CreateSurface(primary);
  LogLine(state, kDone);

  LogLine(state, "Setting up backbuffer..");
  state.BackBuffer =
      Existing(state.PrimarySurface).GetAttachedSurface(platform::DDSCAPS_BACKBUFFER);
  LogLine(state, kDone);

  LoadTerrain(state);
}

void DestroyBuffers(State& state) {
  state.SpriteSurface.reset();
  state.TerrainSurface.reset();
  state.TerrainBytes.Release();
}

void RestoreDisplayMode(State& state) {
  if (state.Display) state.Display->RestoreDisplayMode();
}

void ResetCooperativeLevel(State& state) {
  if (state.Display) {
    state.Display->SetCooperativeLevel(platform::kMainWindow, platform::DDSCL_NORMAL);
  }
}

void Pump(State& state) {
  const platform::InputSnapshot& snapshot = state.Platform.Input().Poll();
  ReadControls(state.Controls, snapshot);
  for (int32_t i = 0; i < snapshot.Redraws; ++i) Redraw(state);
}

void Redraw(State& state) {
  if (!state.PrimarySurface) return;
  try {
    state.PrimarySurface->ShowAgain(FlipFlags(state));
  } catch (const platform::RuntimeError&) {
    // Nothing to show it on: the next frame shows a new picture.
  }
}

void RenderFrame(State& state) {
  try {
    DrawFrame(state);
  } catch (const platform::RuntimeError& error) {
    // The rest of this frame is dropped; the next frame starts afresh. A library that cannot
    // be bound or a lost display connection would fail every frame alike, so they end the run.
    if (IsBindFailure(error) || error.Number() == platform::status::kConnectionLost) throw;
  }
}

void RefreshTerrainSurface(State& state) {
  RefreshTerrainRect(state, CellRect{0, 0, state.GridSize.Width, state.GridSize.Height});
}

void ApplyMouseTools(State& state) {
  CellRect changed;
  auto applyTool = [&](auto edit) {
    const float right = static_cast<float>(state.GridSize.Width - 1);
    const float bottom = static_cast<float>(state.GridSize.Height - 1);
    for (int32_t i = 0; i < kToolSize; ++i) {
      for (int32_t j = 0; j < kToolSize; ++j) {
        const float x = state.Controls.CursorX + static_cast<float>(i);
        const float y = state.Controls.CursorY + static_cast<float>(j);
        if (x >= 0 && x <= right && y >= 0 && y <= bottom) {
          const int32_t column = round32(x);
          const int32_t row = round32(y);
          const size_t cell = static_cast<size_t>(column) +
                              static_cast<size_t>(row) * static_cast<size_t>(state.GridSize.Width);
          edit(&state.TerrainBytes[4 * cell]);
          changed.Add(column, row);
        }
      }
    }
  };
  if (state.Controls.LeftButton) {
    applyTool([](uint8_t* cell) { cell[0] = cell[1] = cell[2] = cell[3] = 0; });
  }
  if (state.Controls.RightButton) applyTool([](uint8_t* cell) { cell[0] = 255; });
  if (state.Controls.RefreshAlways) {
    RefreshTerrainSurface(state);
  } else if (!changed.Empty()) {
    RefreshTerrainRect(state, changed);
  }
}

void FlushTerrainUpdates(State& state) {
  WithLocked(Existing(state.TerrainSurface), state.GridSize.Width, state.GridSize.Height,
             [&](uint8_t* pixels) {
               // Over the grid every queued rectangle shows already: the queue is only emptied.
               if (LiesOverTheGrid(state, pixels)) {
                 state.Game.ClearBufferUpdate();
               } else {
                 state.Game.DoBufferUpdate(pixels);
               }
             });
}

ViewOrigin ClampView(const State& state) {
  int32_t left = state.CameraX < 0 ? 0 : state.CameraX;
  int32_t top = state.CameraY < 0 ? 0 : state.CameraY;
  if (checked32(int64_t{left} + state.ViewWidth) >= state.GridSize.Width) {
    left = checked32(int64_t{state.GridSize.Width} - state.ViewWidth);
  }
  if (checked32(int64_t{top} + state.ViewHeight) >= state.GridSize.Height) {
    top = checked32(int64_t{state.GridSize.Height} - state.ViewHeight);
  }
  return {left, top};
}

std::array<std::string, 4> Readouts(State& state) {
  return {"FPS: " + std::to_string(state.FrameRate),
          state.Controls.Vsync ? "VSYNC ON" : "VSYNC OFF",
          SignedText(state.Game.ReturnParticlesUsed()), SignedText(state.Game.ReturnForcesUsed())};
}

std::string SignedText(int32_t value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits : std::string(1, ' ').append(digits);
}

}  // namespace skarrow
