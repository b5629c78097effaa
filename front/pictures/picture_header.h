// Picture headers: the first bytes of a terrain file say whether it is a picture the program
// reads; every reason it is not is a fault of one family, given its number and words in one
// place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/readable_file.h"
#include "platform/runtime_error.h"

namespace pictures {

enum class PictureFault {
  NotAPicture,     // it begins neither with "BM" nor with the PNG signature: error 321
  NotABitmap,      // an OS/2 header or one shorter than an info header: error 321
  NotAPng,         // its first chunk is not its header: error 321
  HeaderCutShort,  // the file ends within the header's first bytes: error 62
  SideTooLong,     // a side over 32767: error 6
  Unsupported,     // a picture the program cannot decode: kInvalidArgument
};

// The run-time error of a fault in the file at path; why says what the fault itself does not
// (the header's size, the picture's sides, what cannot be decoded).
platform::RuntimeError PictureError(PictureFault fault, const std::string& path,
                                    const std::string& why);

struct PictureSize {
  int32_t Width = 0;
  int32_t Height = 0;  // negative for a bitmap stored top-down, which the decoder refuses
  bool Png = false;
};

namespace detail {

// A Windows bitmap's file header, and the shortest info header the program reads.
inline constexpr uint32_t kBitmapFileHeaderBytes = 14;
inline constexpr uint32_t kBitmapInfoHeaderBytes = 40;

// The little-endian 32-bit number at bytes, as a bitmap's headers hold their fields.
uint32_t ReadLittleEndian32(const uint8_t* bytes);

// The first check of every terrain file: a Windows bitmap with an info header, or a PNG whose
// first chunk is its header, with sides that fit 16 bits; its size from that header. The
// decoders check the rest.
PictureSize RecognizePicture(platform::ReadableFile& file);

}  // namespace detail

}  // namespace pictures
