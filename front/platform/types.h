// The platform's vocabulary: the handles, records and flag values that its display, input and
// window services take and hand back. Plain data only, so any header may include it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using WindowHandle = int32_t;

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

// Cooperative levels of input devices.
inline constexpr uint32_t DISCL_EXCLUSIVE = 1;
inline constexpr uint32_t DISCL_NONEXCLUSIVE = 2;
inline constexpr uint32_t DISCL_FOREGROUND = 4;
inline constexpr uint32_t DISCL_BACKGROUND = 8;
// Common data formats.
inline constexpr int32_t DIFORMAT_KEYBOARD = 1;
inline constexpr int32_t DIFORMAT_MOUSE = 2;
// GetDeviceData flag: read the items without removing them.
inline constexpr uint32_t DIGDD_PEEK = 1;
// Mouse item offsets.
inline constexpr int32_t DIMOFS_X = 0;
inline constexpr int32_t DIMOFS_Y = 4;
inline constexpr int32_t DIMOFS_BUTTON0 = 12;
inline constexpr int32_t DIMOFS_BUTTON1 = 13;

// The callback object of an event: runs once for every signal, during a message pump.
class DirectXEvent {
 public:
  virtual ~DirectXEvent() = default;
  virtual void DXCallback(int32_t eventId) = 0;
};

struct KeyboardState {
  uint8_t Key[256] = {};  // by set-1 scan code; 0x80 while down
};

struct DeviceItem {
  int32_t Offset = 0;
  int32_t Data = 0;
  int32_t TimeStamp = 0;
  int32_t Sequence = 0;
};

// The DIPROP_BUFFERSIZE record: size 20, header 16, object 0, how 0, data = items.
struct PropDword {
  int32_t Size = 20;
  int32_t HeaderSize = 16;
  int32_t Object = 0;
  int32_t How = 0;
  int32_t Data = 0;
};

}  // namespace platform
