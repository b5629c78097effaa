// Decoding of bitmap files into 32-bit pixels (bytes blue, green, red, spare = 0).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::detail {

struct DecodedBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;  // rows top to bottom, unpadded
};

// Accepts bottom-up files of positive size whose pixel data is all there; everything else
// (top-down, zero-sized, truncated, not a bitmap) throws RuntimeError kInvalidArgument.
DecodedBitmap DecodeBitmap(std::span<const uint8_t> file);

}  // namespace platform::detail
