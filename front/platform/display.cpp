// The display object and its surfaces: memory blocks of 32-bit pixels shared by both back ends.
#include "platform/display.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/core.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "platform/text.h"

namespace platform {

namespace {

// Implements surfaces as blocks of mapped 32-bit pixels, and the display object that creates them.
// A surface holds shared ownership of its block, so a block can serve several owners, and a flip
// only exchanges the blocks of the primary and its back buffer before the back end presents the
// result. The display object records the cooperative level and mode; exclusive level must be set
// before a mode or a flipping primary is accepted. Requests are checked before they change state,
// and refusals are thrown as RuntimeError. Most operations first ask the shared core for an
// injected fault.
constexpr int32_t kMaxSide = 32767;

// Only four zeros stand for the whole surface; another empty rectangle, such as 5, 5, 5, 5, is
// taken literally.
bool IsWhole(const Rect& rect) {
  return rect.Left == 0 && rect.Top == 0 && rect.Right == 0 && rect.Bottom == 0;
}

// The limit keeps later arithmetic small: the largest size has 1,073,676,289 pixels, just under 4
// GiB, and its rows are 131,068 bytes long.
void CheckSize(int32_t width, int32_t height, const char* operation) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    detail::Fail(status::kInvalidArgument, operation,
                 "invalid size " + std::to_string(width) + " x " + std::to_string(height));
  }
}

std::string PixelsText(int32_t width, int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A surface in memory of its own; what names it in an out-of-memory error.
std::shared_ptr<Surface> MakeSurface(const std::shared_ptr<detail::Core>& core, int32_t width,
                                     int32_t height, const char* operation,
                                     const std::string& what = "a surface") {
  // Must come before the casts below, which would turn a negative side into a huge count.
  CheckSize(width, height, operation);
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  return std::make_shared<Surface>(
      core, width, height,
      PixelMemory::Allocate(pixels, what + " of " + PixelsText(width, height)));
}

// A surface over the memory desc gives, which must hold its pixels.
std::shared_ptr<Surface> MakeSurfaceOver(const std::shared_ptr<detail::Core>& core,
                                         const SurfaceDesc& desc) {
  CheckSize(desc.Width, desc.Height, "CreateSurface");
  const size_t pixels = static_cast<size_t>(desc.Width) * static_cast<size_t>(desc.Height);
  // Size() counts pixels, not bytes: 640 x 480 needs 307,200. A larger block is accepted, and the
  // surface uses its beginning.
  if (!desc.Memory || desc.Memory->Size() < pixels) {
    detail::Fail(status::kInvalidArgument, "CreateSurface",
                 "the memory given is smaller than " + PixelsText(desc.Width, desc.Height));
  }
  // The surface becomes one more owner, so the block stays mapped until the last owner lets go.
  // This relies on the block being held by a shared_ptr already, as Allocate arranges.
  return std::make_shared<Surface>(core, desc.Width, desc.Height, desc.Memory->shared_from_this());
}

// Large blocks want few page faults: huge pages where the system has them.
constexpr size_t kHugePageWorth = size_t{8} << 20;

}  // namespace

// Takes a count of pixels and maps four bytes for each. A 1920 x 1080 picture needs 8,294,400
// bytes, just short of the 8,388,608 from which huge pages are requested; 2560 x 1440 needs
// 14,745,600 and gets the advice.
std::shared_ptr<PixelMemory> PixelMemory::Allocate(size_t pixels, const std::string& what) {
  const size_t bytes = pixels * sizeof(uint32_t);
  // mmap refuses a length of zero, so an empty block still maps one byte. The destructor must
  // compute the same length.
  void* block = ::mmap(nullptr, std::max<size_t>(bytes, 1), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure with MAP_FAILED, which is not a null pointer.
  if (block == MAP_FAILED) {
    throw RuntimeError(error::kOutOfMemory, "Out of memory: " + what + " needs " +
                                                std::to_string(bytes >> 20) + " MiB (" +
                                                std::to_string(bytes) + " bytes)");
  }
  if (bytes >= kHugePageWorth) ::madvise(block, bytes, MADV_HUGEPAGE);  // advice only
  // The constructor is private, so make_shared cannot reach it. The unique_ptr unmaps the block
  // should making the shared_ptr throw, and the conversion also sets up shared_from_this.
  std::unique_ptr<PixelMemory> owner(new PixelMemory(static_cast<uint32_t*>(block), pixels));
  return std::shared_ptr<PixelMemory>(std::move(owner));
}

PixelMemory::~PixelMemory() {
  ::munmap(pixels_, std::max<size_t>(count_ * sizeof(uint32_t), 1));
}

// Does not compare the memory with the size: the caller must pass a block of at least width x
// height pixels, as both helpers above do.
Surface::Surface(std::shared_ptr<detail::Core> core, int32_t width, int32_t height,
                 std::shared_ptr<PixelMemory> memory)
    : core_(std::move(core)), width_(width), height_(height), memory_(std::move(memory)) {}

Surface::~Surface() = default;

int32_t Surface::Width() const { return width_; }
int32_t Surface::Height() const { return height_; }
std::span<const uint32_t> Surface::Pixels() const {
  // Counted from the surface's size, because the block may be larger.
  return {memory_->Data(), static_cast<size_t>(width_) * static_cast<size_t>(height_)};
}

// The back buffer must have the primary's size: Flip exchanges the memory of the two but leaves
// their widths and heights alone.
void Surface::AttachBackBuffer(std::shared_ptr<Surface> backBuffer) {
  backBuffer_ = std::move(backBuffer);
}

uint8_t* Surface::Lock(const Rect& rect, uint32_t /*flags: the memory is always ready*/) {
  core_->CheckFault("Lock");
  const Rect area = IsWhole(rect) ? Rect{0, 0, width_, height_} : rect;
  // Right and Bottom are exclusive, so they may equal the surface's width and height. Unlike
  // BltFast, nothing is clipped here.
  if (area.Left < 0 || area.Top < 0 || area.Right > width_ || area.Bottom > height_ ||
      area.Left >= area.Right || area.Top >= area.Bottom) {
    detail::Fail(status::kInvalidRect, "Lock", "the rectangle is not inside the surface");
  }
  // A flag, not a count: after two locks, a single Unlock leaves the surface unlocked.
  locked_ = true;
  // In a surface 640 wide, the corner (10, 2) is pixel 2 * 640 + 10 = 1290, so 5160 bytes from the
  // start.
  const size_t first = static_cast<size_t>(area.Top) * width_ + area.Left;
  return reinterpret_cast<uint8_t*>(memory_->Data() + first);
}

// The rectangle is ignored; one call ends the lock whatever area was locked. An injected fault
// throws first and leaves the surface locked.
void Surface::Unlock(const Rect& /*rect*/) {
  core_->CheckFault("Unlock");
  if (!locked_) detail::Fail(status::kNotLocked, "Unlock", "the surface is not locked");
  locked_ = false;
}

int32_t Surface::BltFast(int32_t x, int32_t y, Surface& source, const Rect& sourceRect,
                         uint32_t flags) {
  core_->CheckFault("BltFast");
  if ((flags & ~DDBLTFAST_WAIT) != 0) {
    detail::Fail(status::kInvalidArgument, "BltFast", "colour keys are not supported");
  }
  const Rect wanted = IsWhole(sourceRect) ? Rect{0, 0, source.width_, source.height_} : sourceRect;
  // Only inverted rectangles are refused. One with no width or height passes and ends as an empty
  // copy below.
  if (wanted.Right < wanted.Left || wanted.Bottom < wanted.Top) {
    detail::Fail(status::kInvalidRect, "BltFast", "the source rectangle is inverted");
  }
  // Clip in 64 bits: first to the source, then to the destination, moving both corners.
  int64_t left = wanted.Left, top = wanted.Top, right = wanted.Right, bottom = wanted.Bottom;
  // Corners cut off the source move the target by the same amount, and the reverse. Copying a 100
  // x 100 source to x = -30 sets left to 30 and toX to 0, leaving 70 columns.
  int64_t toX = x, toY = y;
  if (left < 0) { toX -= left; left = 0; }
  if (top < 0) { toY -= top; top = 0; }
  right = std::min<int64_t>(right, source.width_);
  bottom = std::min<int64_t>(bottom, source.height_);
  if (toX < 0) { left -= toX; toX = 0; }
  if (toY < 0) { top -= toY; toY = 0; }
  // Limits the copy to the room right of toX: with a target 640 wide and toX = 600, a source
  // starting at 0 ends at 40.
  right = std::min<int64_t>(right, left + (width_ - toX));
  bottom = std::min<int64_t>(bottom, top + (height_ - toY));
  // Must precede the cast to size_t: a target beyond the right edge makes right smaller than left,
  // and the negative width would become huge.
  if (right <= left || bottom <= top) return status::kOk;

  const auto rowBytes = static_cast<size_t>(right - left) * 4;
  const int64_t rows = bottom - top;
  auto copyRow = [&](int64_t row) {
    // memmove, because a sideways copy within one surface can overlap inside a single row.
    std::memmove(memory_->Data() + (toY + row) * width_ + toX,
                 source.memory_->Data() + (top + row) * source.width_ + left, rowBytes);
  };
  // A copy within one surface to lower rows runs bottom-up so no row is overwritten first.
  if (&source == this && toY > top) {
    // Moving rows 0 to 9 down by one copies row 9 to 10 first, then 8 to 9; the other order would
    // repeat row 0 throughout.
    for (int64_t row = rows - 1; row >= 0; --row) copyRow(row);
  } else {
    for (int64_t row = 0; row < rows; ++row) copyRow(row);
  }
  return status::kOk;
}

// Packs the colour as the pixels are stored: 255, 128, 0 becomes 0x00FF8000, with the spare byte
// 0.
void Surface::SetForeColor(uint8_t red, uint8_t green, uint8_t blue) {
  foreColor_ = uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

void Surface::SetFont(const Font& font) {
  core_->CheckFault("SetFont");
  // Assigned only once OpenFont returns, so a font that fails to open leaves the previous one in
  // use.
  font_ = detail::OpenFont(font);
}

void Surface::DrawText(int32_t x, int32_t y, const std::string& text, bool atTextCursor) {
  core_->CheckFault("DrawText");
  // Opened at the first drawing without a font and then kept for later calls.
  if (!font_) font_ = detail::OpenFont(Font{"Terminal", 9, false});
  // The x and y passed in are ignored in this case.
  if (atTextCursor) {
    x = textCursorX_;
    y = textCursorY_;
  }
  const int32_t drawn = detail::BlendText(memory_->Data(), width_, height_, *font_, x, y, text,
                                          foreColor_, "DrawText");
  // The cursor advances by what BlendText returned: from x = 10 with 42 returned, the next text
  // starts at 52 on the same y.
  textCursorX_ = x + drawn;
  textCursorY_ = y;
}

// All checks come before the swap, so a refused flip leaves both buffers as they were. A null
// target means the attached back buffer.
void Surface::Flip(Surface* target, uint32_t flags) {
  core_->CheckFault("Flip");
  if (!backBuffer_) detail::Fail(status::kInvalidArgument, "Flip", "not a flipping surface");
  if (target && target != backBuffer_.get()) {
    detail::Fail(status::kInvalidArgument, "Flip", "the target is not the attached back buffer");
  }
  if ((flags & ~(DDFLIP_WAIT | DDFLIP_NOVSYNC)) != 0) {
    detail::Fail(status::kInvalidArgument, "Flip", "invalid flags " + std::to_string(flags));
  }
  if (core_->backend->DisplayLost()) {
    detail::Fail(status::kSurfaceLost, "Flip", "the display is lost");
  }
  // A flip swaps the two buffers, as a flipping chain does: the back buffer now holds the
  // picture shown before, and nothing is copied on the way to the presenter.
  memory_.swap(backBuffer_->memory_);
  shown_ = true;
  // After the swap memory_ is the block just drawn. Vertical sync is requested unless
  // DDFLIP_NOVSYNC is given.
  core_->backend->Present(memory_->Data(), width_, height_, (flags & DDFLIP_NOVSYNC) == 0);
}

// Presents without swapping, so the back buffer being drawn is untouched. Before the first flip it
// returns even when the display is lost, and its errors carry the name Flip.
void Surface::ShowAgain(uint32_t flags) {
  if (!backBuffer_) detail::Fail(status::kInvalidArgument, "Flip", "not a flipping surface");
  if (!shown_) return;
  if (core_->backend->DisplayLost()) {
    detail::Fail(status::kSurfaceLost, "Flip", "the display is lost");
  }
  core_->backend->Present(memory_->Data(), width_, height_, (flags & DDFLIP_NOVSYNC) == 0);
}

std::shared_ptr<Surface> Surface::GetAttachedSurface(uint32_t caps) {
  core_->CheckFault("GetAttachedSurface");
  // caps must be exactly DDSCAPS_BACKBUFFER; further bits are refused.
  if (!backBuffer_ || caps != DDSCAPS_BACKBUFFER) {
    detail::Fail(status::kInvalidArgument, "GetAttachedSurface", "no such attached surface");
  }
  return backBuffer_;
}

DirectDraw::DirectDraw(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

void DirectDraw::ShowWindow() {
  core_->backend->ShowWindow();
  // Checked after the window call, so a connection that has failed by then is reported here.
  detail::CheckConnection(*core_->backend);
}

void DirectDraw::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  core_->CheckFault("SetCooperativeLevel");
  if (window != kMainWindow) {
    detail::Fail(status::kInvalidArgument, "SetCooperativeLevel", "not the program's window");
  }
  const uint32_t fullScreen = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
  const bool normal = flags == DDSCL_NORMAL;
  // Both screen bits are needed, and DDSCL_ALLOWMODEX is the only extra allowed: DDSCL_FULLSCREEN
  // alone is refused.
  const bool exclusive = (flags & fullScreen) == fullScreen &&
                         (flags & ~(fullScreen | DDSCL_ALLOWMODEX)) == 0;
  if (!normal && !exclusive) {
    detail::Fail(status::kInvalidArgument, "SetCooperativeLevel",
                 "invalid flags " + std::to_string(flags));
  }
  cooperativeFlags_ = flags;
}

// Records the size that CreateSurface gives to a later flipping primary; surfaces that exist
// already keep theirs.
void DirectDraw::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel,
                                int32_t refreshRate, uint32_t flags) {
  core_->CheckFault("SetDisplayMode");
  if ((cooperativeFlags_ & DDSCL_EXCLUSIVE) == 0) {
    detail::Fail(status::kNoExclusiveMode, "SetDisplayMode", "the screen is not held exclusively");
  }
  CheckSize(width, height, "SetDisplayMode");
  if (bitsPerPixel != 32 || refreshRate < 0 || flags != 0) {
    detail::Fail(status::kInvalidArgument, "SetDisplayMode", "only 32 bits a pixel are supported");
  }
  modeSet_ = true;
  modeWidth_ = width;
  modeHeight_ = height;
}

void DirectDraw::RestoreDisplayMode() {
  core_->CheckFault("RestoreDisplayMode");
  // The recorded width and height stay but no longer count: CreateSurface goes back to the back
  // end's screen size.
  modeSet_ = false;
}

std::shared_ptr<Surface> DirectDraw::CreateSurface(const SurfaceDesc& desc) {
  core_->CheckFault("CreateSurface");
  const uint32_t primaryCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  // The capabilities must match exactly. Any other combination falls through to the off-screen
  // checks, which refuse it.
  if ((desc.Flags & DDSD_CAPS) != 0 && desc.Caps == primaryCaps) {
    if ((desc.Flags & DDSD_BACKBUFFERCOUNT) == 0 || desc.BackBufferCount != 1) {
      detail::Fail(status::kInvalidArgument, "CreateSurface",
                   "a primary surface has one back buffer");
    }
    if ((cooperativeFlags_ & DDSCL_EXCLUSIVE) == 0) {
      detail::Fail(status::kNoExclusiveMode, "CreateSurface",
                   "flipping needs the screen exclusively");
    }
    const int32_t width = modeSet_ ? modeWidth_ : core_->backend->ScreenWidth();
    const int32_t height = modeSet_ ? modeHeight_ : core_->backend->ScreenHeight();
    auto primary = MakeSurface(core_, width, height, "CreateSurface");
    // The primary owns its back buffer, which holds no pointer back, so the two form no ownership
    // cycle.
    primary->AttachBackBuffer(MakeSurface(core_, width, height, "CreateSurface"));
    return primary;
  }
  const uint32_t sized = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  if ((desc.Flags & sized) != sized || desc.Caps != DDSCAPS_OFFSCREENPLAIN) {
    detail::Fail(status::kInvalidArgument, "CreateSurface", "unsupported surface description");
  }
  if ((desc.Flags & DDSD_LPSURFACE) != 0) return MakeSurfaceOver(core_, desc);
  return MakeSurface(core_, desc.Width, desc.Height, "CreateSurface");
}

std::shared_ptr<Surface> DirectDraw::CreateSurfaceFromFile(const std::string& path,
                                                           const SurfaceDesc& desc) {
  constexpr const char* kOperation = "CreateSurfaceFromFile";
  core_->CheckFault(kOperation);
  detail::ReadableFile file(path);
  // A borrowed pointer, valid during this call because core_ owns the back end.
  Backend* backend = core_->backend.get();
  const detail::StopCheck stop = [backend] { return backend->StopRequested(); };
  // The headers are read and checked first; then the surface of their size is filled.
  auto filled = [&](int32_t width, int32_t height, auto decode) {
    // The caller sizes its own copies of the pixels from the description: they must agree.
    if (((desc.Flags & DDSD_WIDTH) != 0 && desc.Width != width) ||
        ((desc.Flags & DDSD_HEIGHT) != 0 && desc.Height != height)) {
      throw RuntimeError(status::kInvalidArgument, path + " is " + PixelsText(width, height) +
                                                       ", not " +
                                                       PixelsText(desc.Width, desc.Height));
    }
    // Allocated only after the sizes agree. If decoding throws, the surface and its block are
    // released on the way out.
    auto surface = MakeSurface(core_, width, height, kOperation, "the picture of " + path);
    decode(surface->memory_->Data());
    return surface;
  };
  // The content decides the format, not the name's ending; whatever is not PNG is read as a
  // bitmap.
  if (detail::IsPng(file)) {
    detail::PngReader png(file);
    return filled(png.Width(), png.Height(),
                  [&](uint32_t* pixels) { png.Decode(pixels, stop); });
  }
  const detail::BitmapHeader header = detail::ReadBitmapHeader(file);
  return filled(header.Width, header.Height, [&](uint32_t* pixels) {
    detail::DecodeBitmap(file, header, pixels, stop);
  });
}

int32_t DirectDraw::TestCooperativeLevel() {
  // An injected failure is returned as a status here, not thrown as in the other operations.
  if (const int32_t injected = core_->backend->InjectedFailure("TestCooperativeLevel")) {
    return injected;
  }
  return core_->backend->DisplayLost() ? status::kNoExclusiveMode : status::kOk;
}

void DirectDraw::RestoreAllSurfaces() {
  core_->CheckFault("RestoreAllSurfaces");
  // There is nothing to reload, since the pixels do not depend on the display.
  if (core_->backend->DisplayLost()) {
    detail::Fail(status::kNoExclusiveMode, "RestoreAllSurfaces", "the display is still lost");
  }
}

}  // namespace platform
