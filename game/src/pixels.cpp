// Pixel transfers between the grid and locked surface memory, the particle drawing and the
// queue of grid rectangles waiting to be copied to the terrain surface. Owns the queue nodes.
#include <algorithm>
#include <new>

#include "world.h"

namespace game {
namespace {

constexpr uint32_t ColourMask = 0x00FFFFFFu;  // blue, green, red; the spare byte cleared
constexpr uint32_t ParticleColour = 0x00FFFFFFu;

// Bytes a pixel in the mode, or 0 when the mode does no pixel work.
int32_t PixelBytes(int32_t mode) {
  if (mode == GfxMode4Bytes) return 4;
  if (mode == GfxMode3Bytes) return 3;
  return 0;
}

// Row copiers: n pixels from src to dst, which never overlap.
void CopyRow4(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t n) {
  // Unrolled so that a whole-terrain copy runs at the speed of memcpy.
#pragma GCC unroll 4
  for (int32_t i = 0; i < n; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, src + 4 * i, 4);
    pixel &= ColourMask;
    std::memcpy(dst + 4 * i, &pixel, 4);
  }
}
void CopyRow3(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t n) {
  std::memcpy(dst, src, 3 * static_cast<size_t>(n));
}
void CopyRow4To3(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t n) {
  for (int32_t i = 0; i < n; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 3);
}

// A buffer given by its pixel (0, 0), its pitch in pixels and its bytes a pixel; a copy
// writes a Surface and reads a Source.
template <typename Byte>
struct Buffer {
  Byte* origin;
  ptrdiff_t pitch;
  int32_t bytes;
};
using Surface = Buffer<uint8_t>;
using Source = Buffer<const uint8_t>;

template <void (*CopyRow)(uint8_t* __restrict, const uint8_t* __restrict, int32_t)>
void CopyRect(Surface dst, int32_t dstX, int32_t dstY, Source src, int32_t srcX, int32_t srcY,
              int32_t width, int32_t height) {
  if (height <= 0 || width <= 0) return;
  uint8_t* d = dst.origin + (dstY * dst.pitch + dstX) * dst.bytes;
  const uint8_t* s = src.origin + (srcY * src.pitch + srcX) * src.bytes;
  const ptrdiff_t dStep = dst.pitch * dst.bytes;
  const ptrdiff_t sStep = src.pitch * src.bytes;
  for (int32_t row = 0; row < height; ++row, d += dStep, s += sStep) CopyRow(d, s, width);
}

// Copies the grid cells of rect, clipped to the grid, into the terrain-sized buffer dst.
void CopyGridRect(const Terrain& t, uint8_t* dst, int32_t bytes, const UpdateRect& rect) {
  const int32_t x = Low16(rect.X), y = Low16(rect.Y);
  const int32_t left = std::max(x, 0);
  const int32_t top = std::max(y, 0);
  const int32_t right = std::min(x + Low16(rect.Width), t.width);
  const int32_t bottom = std::min(y + Low16(rect.Height), t.height);
  const Surface to{dst, t.width, bytes};
  const Source from{t.cells, t.width, 4};
  // The grid keeps four bytes a cell in either mode.
  if (bytes == 4) {
    CopyRect<CopyRow4>(to, left, top, from, left, top, right - left, bottom - top);
  } else {
    CopyRect<CopyRow4To3>(to, left, top, from, left, top, right - left, bottom - top);
  }
}

}  // namespace

void PushUpdateRect(UpdateNode*& updates, const UpdateRect& rect) {
  UpdateNode* node = new (std::nothrow) UpdateNode{rect, updates};
  if (node) updates = node;
}

void ReleaseUpdates(UpdateNode*& updates) {
  while (updates) {
    UpdateNode* next = updates->next;
    delete updates;
    updates = next;
  }
}

void World::BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX,
                  int32_t dstY, int32_t dstPitch, int32_t srcX, int32_t srcY,
                  int32_t srcPitch) const {
  const int32_t bytes = PixelBytes(state_.gfxMode);
  if (bytes == 0) return;
  const Surface to{static_cast<uint8_t*>(dst), Low16(dstPitch), bytes};
  const Source from{static_cast<const uint8_t*>(src), Low16(srcPitch), bytes};
  if (bytes == 4) {
    CopyRect<CopyRow4>(to, Low16(dstX), Low16(dstY), from, Low16(srcX), Low16(srcY),
                       Low16(width), Low16(height));
  } else {
    CopyRect<CopyRow3>(to, Low16(dstX), Low16(dstY), from, Low16(srcX), Low16(srcY),
                       Low16(width), Low16(height));
  }
}

void World::RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight, int32_t viewLeft,
                            int32_t viewTop, int32_t dstPitch) const {
  const int32_t bytes = PixelBytes(state_.gfxMode);
  if (bytes == 0) return;
  const int32_t left = Low16(viewLeft), top = Low16(viewTop);
  const int32_t right = left + Low16(viewWidth), bottom = top + Low16(viewHeight);
  const ptrdiff_t pitch = Low16(dstPitch);
  uint8_t* const origin = static_cast<uint8_t*>(dst);
  const Particle* const records = state_.pool.records;
  for (uint32_t ref = state_.pool.first; ref != 0; ref = records[ref - 1].Next) {
    const Particle& p = records[ref - 1];
    const int32_t px = Truncate(p.X), py = Truncate(p.Y);
    if (px < left || px >= right || py < top || py >= bottom) continue;
    uint8_t* pixel = origin + ((py - top) * pitch + (px - left)) * bytes;
    if (bytes == 4) {
      std::memcpy(pixel, &ParticleColour, 4);
    } else {
      std::memset(pixel, 0xFF, 3);
    }
  }
}

void World::InitBufferUpdate() { ReleaseUpdates(state_.updates); }

void World::ClearBufferUpdate() { ReleaseUpdates(state_.updates); }

void World::DoBufferUpdate(void* dst) {
  const int32_t bytes = PixelBytes(state_.gfxMode);
  if (bytes != 0) {
    // Newest first; the copies read the grid as it is now, so their order does not matter.
    for (const UpdateNode* node = state_.updates; node; node = node->next)
      CopyGridRect(state_.terrain, static_cast<uint8_t*>(dst), bytes, node->rect);
  }
  ReleaseUpdates(state_.updates);
}

}  // namespace game
