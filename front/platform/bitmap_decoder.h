// The system's decoder of Windows bitmaps (SDL's), for the encodings the program's own decoder
// leaves to it: palettes, run-length coding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/readable_file.h"

namespace platform {

// Why the system's decoder failed: in words that follow the file's name ("cannot be decoded:
// ...", "cannot be converted: ...", "decodes to another size than its header says"), and
// whether it ran out of memory.
struct BitmapDecoderFailure {
  std::string Reason;
  bool OutOfMemory = false;
};

// Decodes the whole bitmap file into pixels, width x height words with the top row first
// (bytes blue, green, red, spare = 0), where width and height are its header's. Nothing when it
// decoded; the failure otherwise, with the pixels in any state.
std::optional<BitmapDecoderFailure> DecodeBitmapWithSystem(ReadableFile& file, int32_t width,
                                                           int32_t height, uint32_t* pixels);

}  // namespace platform
