// The platform's vocabulary: the handles, records and flag values that its display services
// take and hand back. Plain data only, so any header may include it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using WindowHandle = int32_t;
inline constexpr WindowHandle kMainWindow = 1;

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
inline constexpr uint32_t DDSD_LPSURFACE = 2048;  // the surface lies over SurfaceDesc::Memory
inline constexpr uint32_t DDSCAPS_COMPLEX = 8;
inline constexpr uint32_t DDSCAPS_FLIP = 16;
inline constexpr uint32_t DDSCAPS_BACKBUFFER = 4;
inline constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 64;
inline constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 512;
// Cooperative levels of the display.
inline constexpr uint32_t DDSCL_FULLSCREEN = 1;
inline constexpr uint32_t DDSCL_NORMAL = 8;
inline constexpr uint32_t DDSCL_EXCLUSIVE = 16;
inline constexpr uint32_t DDSCL_ALLOWMODEX = 64;
// Lock, BltFast and Flip flags.
inline constexpr uint32_t DDLOCK_WAIT = 1;
inline constexpr uint32_t DDBLTFAST_WAIT = 16;
inline constexpr uint32_t DDFLIP_WAIT = 1;
inline constexpr uint32_t DDFLIP_NOVSYNC = 8;

class PixelMemory;  // display.h

struct SurfaceDesc {
  uint32_t Flags = 0;
  uint32_t Caps = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BackBufferCount = 0;
  // With DDSD_LPSURFACE: the memory an off-screen surface lies over, at least Width x Height
  // pixels, which the surface then shares instead of allocating its own.
  PixelMemory* Memory = nullptr;
};

struct Font {
  std::string Name;
  int32_t Size = 0;  // points at 96 dots per inch
  bool Bold = false;
};

}  // namespace platform
