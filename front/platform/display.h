// Display: the display object, its surfaces in system memory, and their operations.
// Surfaces are 32 bits a pixel (bytes blue, green, red, spare) with unpadded rows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

namespace detail {
struct Core;
struct LoadedFont;
}  // namespace detail

// Pixels in memory mapped from the system for them alone: a block is zero until its pages are
// first written, so memory that is filled at once is written only once, and it goes back to the
// system when the last surface or owner that holds it lets it go.
class PixelMemory : public std::enable_shared_from_this<PixelMemory> {
 public:
  // Error 7, naming what for and the bytes it needed, when the memory cannot be had.
  static std::shared_ptr<PixelMemory> Allocate(size_t pixels, const std::string& what);
  ~PixelMemory();
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint32_t* Data() const { return pixels_; }
  size_t Size() const { return count_; }

 private:
  PixelMemory(uint32_t* pixels, size_t count) : pixels_(pixels), count_(count) {}
  uint32_t* pixels_;
  size_t count_;
};

// A block of pixels in system memory. Locking only hands out the address: the memory never moves
// while the surface lives, so a surface left locked stays usable.
class Surface {
 public:
  Surface(std::shared_ptr<detail::Core> core, int32_t width, int32_t height,
          std::shared_ptr<PixelMemory> memory);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int32_t Width() const;
  int32_t Height() const;

  // Address of the rectangle's top-left pixel (pixel (0, 0) for the whole surface; an all-zero
  // rect means the whole surface); rows are Width() x 4 bytes apart. Valid until Unlock.
  // A rect outside the surface or empty fails with kInvalidRect. Never fails on a lost display.
  uint8_t* Lock(const Rect& rect, uint32_t flags);
  // Fails with kNotLocked when the surface is not locked.
  void Unlock(const Rect& rect);

  // Opaque copy of sourceRect of source (all zero: the whole source) to (x, y), clipped to both
  // surfaces; what falls outside either is skipped, so a copy wholly outside copies nothing.
  // An inverted rect fails with kInvalidRect. Works while the display is lost. Returns kOk.
  int32_t BltFast(int32_t x, int32_t y, Surface& source, const Rect& sourceRect, uint32_t flags);

  void SetForeColor(uint8_t red, uint8_t green, uint8_t blue);  // white until set
  // Fails when no font file matches the name.
  void SetFont(const Font& font);
  // Draws text with its top-left corner at (x, y), anti-aliased over what is there, clipped to
  // the surface. atTextCursor: draw where the previous text ended instead. Without a SetFont the
  // text uses "Terminal" at 9 points.
  void DrawText(int32_t x, int32_t y, const std::string& text, bool atTextCursor);

  // Primary surface only: shows the attached back buffer and copies it into the primary.
  // flags DDFLIP_WAIT (vertical sync) or DDFLIP_NOVSYNC. Fails with kSurfaceLost while the display
  // is lost, and nothing is shown.
  void Flip(Surface* target, uint32_t flags);
  // Primary surface only: presents the picture shown last once more (a window exposed again);
  // nothing before the first flip. Fails with kSurfaceLost while the display is lost.
  void ShowAgain(uint32_t flags);
  // Primary surface only: the back buffer (caps DDSCAPS_BACKBUFFER).
  std::shared_ptr<Surface> GetAttachedSurface(uint32_t caps);

  // The pixels, for tests and presenters.
  std::span<const uint32_t> Pixels() const;
  // The memory the pixels lie in, to share with another owner.
  const std::shared_ptr<PixelMemory>& Memory() const { return memory_; }

  // Makes this a flipping primary surface with the given back buffer.
  void AttachBackBuffer(std::shared_ptr<Surface> backBuffer);

 private:
  friend class DirectDraw;  // fills surfaces made from files

  std::shared_ptr<detail::Core> core_;
  int32_t width_;
  int32_t height_;
  std::shared_ptr<PixelMemory> memory_;
  bool locked_ = false;
  std::shared_ptr<Surface> backBuffer_;  // set on a primary surface only
  bool shown_ = false;                   // a primary surface that was flipped
  uint32_t foreColor_ = 0x00FFFFFF;
  std::shared_ptr<detail::LoadedFont> font_;
  int32_t textCursorX_ = 0;
  int32_t textCursorY_ = 0;
};

class DirectDraw {
 public:
  explicit DirectDraw(std::shared_ptr<detail::Core> core);

  // Shows the program's window.
  void ShowWindow();

  // flags: DDSCL_NORMAL, or DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE (optionally | DDSCL_ALLOWMODEX).
  // Recorded only: the screen is never taken.
  void SetCooperativeLevel(WindowHandle window, uint32_t flags);
  void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refreshRate,
                      uint32_t flags);
  // Recorded only: the monitor's mode is never changed, so restoring always succeeds.
  void RestoreDisplayMode();
  // The flipping primary (with its back buffer, both the display mode's size) or an off-screen
  // plain surface of the given size, in memory of its own or (DDSD_LPSURFACE) over the memory
  // given. Error 7 when its memory cannot be had.
  std::shared_ptr<Surface> CreateSurface(const SurfaceDesc& desc);
  // A surface holding the bitmap file's pixels at its own size. The file's headers are checked
  // before its memory is allocated or any pixel is read. Error 53 when the file does not exist,
  // 75 when it is no regular file or cannot be read, 7 when the surface's memory cannot be had,
  // kInvalidArgument when it is no bitmap this layer decodes (truncated, top-down, zero-sized)
  // or desc names another size.
  std::shared_ptr<Surface> CreateSurfaceFromFile(const std::string& path, const SurfaceDesc& desc);
  // 0 when the surfaces can be drawn on, kNoExclusiveMode while the display is lost.
  int32_t TestCooperativeLevel();
  // Surfaces live in system memory and survive a loss with their contents, so this only checks
  // that the display is back (kNoExclusiveMode while it is still lost).
  void RestoreAllSurfaces();

  uint32_t CooperativeLevel() const { return cooperativeFlags_; }
  bool DisplayModeSet() const { return modeSet_; }

 private:
  std::shared_ptr<detail::Core> core_;
  uint32_t cooperativeFlags_ = DDSCL_NORMAL;
  bool modeSet_ = false;
  int32_t modeWidth_ = 0;
  int32_t modeHeight_ = 0;
};

}  // namespace platform
