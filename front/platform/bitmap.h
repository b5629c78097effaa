// Bitmap files: the headers read and checked before any pixel, then the pixels decoded straight
// into their surface's memory as 32-bit words (bytes blue, green, red, spare = 0).
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace platform::detail {

struct BitmapHeader {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t BitsPerPixel = 0;
  uint32_t Compression = 0;
  uint32_t PixelOffset = 0;  // where the pixel data starts in the file
};

// Reads and checks the file's headers: a Windows bitmap, stored bottom-up, of positive size at
// most 32767 a side, of a bit depth and compression that decode, and for uncompressed data
// with every row in the file. A refusal throws RuntimeError kInvalidArgument, in words that
// name the file.
BitmapHeader ReadBitmapHeader(ReadableFile& file);

// Decodes the pixels of a file whose header was checked into pixels, Width x Height words with
// the top row first. Uncompressed 24-bit and 32-bit rows are read straight into place; every
// other encoding goes through SDL's decoder. Error 7 when the decoder's memory cannot be had.
void DecodeBitmap(ReadableFile& file, const BitmapHeader& header, uint32_t* pixels);

}  // namespace platform::detail
