// Bitmap files: the headers read and checked before any pixel, then the pixels decoded straight
// into their picture's memory as 32-bit words (bytes blue, green, red, spare = 0).
#pragma once

#include <cstdint>

#include "pictures/bit_fields.h"
#include "pictures/picture.h"
#include "platform/readable_file.h"

namespace pictures::detail {

struct BitmapHeader {
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t BitsPerPixel = 0;
  uint32_t Compression = 0;
  uint32_t PixelOffset = 0;  // where the pixel data starts in the file
  // The channels of 16-bit and 32-bit pixels: the file's bit fields, or the fixed layouts of
  // uncompressed ones (5 bits each, or a byte each).
  ChannelMasks Masks;
};

// Reads and checks the headers of a file that RecognizePicture took for a Windows bitmap: stored
// bottom-up, of positive size at most 32767 a side, of a bit depth and compression that decode,
// with bit fields that describe its pixels, and for uncompressed data with every row in the
// file. A refusal throws RuntimeError kInvalidArgument, in words that name the file.
BitmapHeader ReadBitmapHeader(platform::ReadableFile& file);

// Decodes the pixels of a file whose header was checked into pixels, Width x Height words with
// the top row first. Uncompressed 16-, 24- and 32-bit rows and 16- and 32-bit bit fields are
// read straight into place, a large picture on several threads, each writing its own rows
// first; every other encoding goes through the system's decoder. Error 7 when the decoder's
// memory cannot be had; status::kAborted, with the pixels half written, when stop turns true.
void DecodeBitmap(platform::ReadableFile& file, const BitmapHeader& header, uint32_t* pixels,
                  const StopCheck& stop);

}  // namespace pictures::detail
