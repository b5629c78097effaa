// Pictures written to files: 32-bit words (bytes blue, green, red, spare) with the top row
// first, as a PNG for a screenshot or as a Windows bitmap for a terrain that loads back fast.
#pragma once

#include <cstdint>

#include "platform/saved_file.h"

namespace pictures {

// An 8-bit RGB PNG, compressed at zlib's default level. The spare bytes are not written.
void WritePng(platform::FileWriter& out, const uint32_t* pixels, int32_t width, int32_t height);

// An uncompressed 32-bit bitmap, stored bottom-up as most programs write them: each row is the
// pixels' own bytes, spare byte included. At most 32767 a side, as a terrain.
void WriteBitmap(platform::FileWriter& out, const uint32_t* pixels, int32_t width, int32_t height);

}  // namespace pictures
