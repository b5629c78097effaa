// Writing pictures as uncompressed 24-bit Windows bitmaps (bottom-up rows padded to 4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terrain/image.h"

namespace terrain {

constexpr int kBitmapHeaderBytes = 14 + 40;  // file header + info header

// Bytes of one stored row: three a pixel, rounded up to a multiple of four.
constexpr int BitmapRowStride(int width) { return (width * 3 + 3) / 4 * 4; }

std::vector<uint8_t> EncodeBitmap(const Image& image);

// Writes the bitmap to a temporary file beside `path` and renames it into place, so a failed
// run never leaves a half-written terrain behind. Only a regular file at `path` is replaced: a
// link, a FIFO, a device or a folder there is refused. Throws std::runtime_error on failure.
void WriteBitmap(const Image& image, const std::string& path);

}  // namespace terrain
