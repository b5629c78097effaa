// Terrain pictures: a Windows bitmap or a PNG, its size read from its first bytes and its pixels
// from the whole file into pixel memory of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pictures/picture_header.h"
#include "platform/pixel_memory.h"
#include "platform/readable_file.h"

namespace pictures {

// A picture read from a file: Width x Height words with the top row first.
struct Picture {
  std::shared_ptr<platform::PixelMemory> Pixels;
  int32_t Width = 0;
  int32_t Height = 0;
};

// True once the program has been asked to stop; asked from every thread of a load.
using StopCheck = std::function<bool()>;

// A picture file's size from its first bytes, once they show a Windows bitmap or a PNG (a
// PictureError otherwise); error 53 when the file does not exist, 75 when it is no regular file
// or cannot be read.
PictureSize ReadPictureSize(const std::string& path);

// A picture file's pixels, a Windows bitmap or a PNG, in pixel memory of their own. The headers
// are checked before the memory is taken or any pixel read: error 53 when the file does not
// exist, 75 when it is no regular file or cannot be read, kInvalidArgument when it is no picture
// that decodes (truncated, top-down, zero-sized), 7 naming the picture when its memory cannot be
// had, status::kAborted when stop turns true while the pixels are read.
Picture LoadPicture(const std::string& path, const StopCheck& stop);

namespace detail {

// Gives the file's load up because stop turned true: status::kAborted, which is no failure.
[[noreturn]] void GiveUpLoading(const platform::ReadableFile& file);

}  // namespace detail

}  // namespace pictures
