// Display: the display object, its surfaces in system memory, and their operations.
// Surfaces are 32 bits a pixel (bytes blue, green, red, spare) with unpadded rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

class Backend;

struct Rect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// Surface description flags and capabilities.
inline constexpr uint32_t DDSD_CAPS = 1;
inline constexpr uint32_t DDSD_HEIGHT = 2;
inline constexpr uint32_t DDSD_WIDTH = 4;
inline constexpr uint32_t DDSD_BACKBUFFERCOUNT = 32;
inline constexpr uint32_t DDSCAPS_COMPLEX = 8;
inline constexpr uint32_t DDSCAPS_FLIP = 16;
inline constexpr uint32_t DDSCAPS_BACKBUFFER = 4;
inline constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 64;
inline constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 512;
// Cooperative levels.
inline constexpr uint32_t DDSCL_FULLSCREEN = 1;
inline constexpr uint32_t DDSCL_NORMAL = 8;
inline constexpr uint32_t DDSCL_EXCLUSIVE = 16;
inline constexpr uint32_t DDSCL_ALLOWMODEX = 64;
// Lock, BltFast and Flip flags.
inline constexpr uint32_t DDLOCK_WAIT = 1;
inline constexpr uint32_t DDBLTFAST_WAIT = 16;
inline constexpr uint32_t DDFLIP_WAIT = 1;
inline constexpr uint32_t DDFLIP_NOVSYNC = 8;

struct SurfaceDesc {
  uint32_t Flags = 0;
  uint32_t Caps = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BackBufferCount = 0;
};

struct Font {
  std::string Name;
  int32_t Size = 0;  // points at 96 dots per inch
  bool Bold = false;
};

class Surface {
 public:
  int32_t Width() const;
  int32_t Height() const;

  // Address of pixel (0, 0); rows are Width() x 4 bytes apart. Valid until Unlock.
  uint8_t* Lock(const Rect& rect, uint32_t flags);
  void Unlock(const Rect& rect);

  // Opaque copy of sourceRect of source to (x, y), clipped to both surfaces.
  int32_t BltFast(int32_t x, int32_t y, Surface& source, const Rect& sourceRect, uint32_t flags);

  void SetForeColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetFont(const Font& font);
  // Draws text with its top-left corner at (x, y), anti-aliased over what is there.
  void DrawText(int32_t x, int32_t y, const std::string& text, bool atTextCursor);

  // Primary surface only: shows the attached back buffer. flags DDFLIP_WAIT or DDFLIP_NOVSYNC.
  void Flip(Surface* target, uint32_t flags);
  // Primary surface only: the back buffer (caps DDSCAPS_BACKBUFFER).
  std::shared_ptr<Surface> GetAttachedSurface(uint32_t caps);

  // The pixels, for tests and presenters.
  const std::vector<uint32_t>& Pixels() const;
};

class DirectDraw {
 public:
  void SetCooperativeLevel(WindowHandle window, uint32_t flags);
  void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate,
                      uint32_t flags);
  void RestoreDisplayMode();
  std::shared_ptr<Surface> CreateSurface(const SurfaceDesc& desc);
  // A surface holding the bitmap file's pixels at its own size.
  std::shared_ptr<Surface> CreateSurfaceFromFile(const std::string& path, const SurfaceDesc& desc);
  // 0 when the surfaces can be drawn on, a non-zero status while the display is lost.
  int32_t TestCooperativeLevel();
  void RestoreAllSurfaces();
};

}  // namespace platform
