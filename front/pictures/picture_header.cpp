// Picture headers: the recognition of a terrain file from its first 26 bytes, and the words of
// every fault a picture's headers can have.
#include "pictures/picture_header.h"

#include <algorithm>
#include <iterator>

namespace pictures {

using platform::RuntimeError;
namespace error = platform::error;

namespace {

// Reaches through a bitmap's height: 14 bytes of file header, 4 of header size, then width at 18
// and height at 22, which ends at byte 26.
constexpr size_t kRecognizedBytes = 26;
// Signature (8), chunk length (4), chunk type (4), width (4) and height (4), so a PNG needs two
// bytes fewer than a bitmap.
constexpr size_t kPngHeaderBytes = 24;
constexpr uint32_t kOs2HeaderBytes = 12;
constexpr int64_t kMaxSide = 32767;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Each byte is widened before its shift; as a promoted int, a first byte of 0x80 or more would not
// fit when shifted by 24.
uint32_t ReadBigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

// A side that fits 16 bits; a bitmap's negative height says it is stored top-down.
bool FitsSixteenBits(int64_t side) { return side >= -kMaxSide - 1 && side <= kMaxSide; }

// Takes 64-bit sides so that a PNG's unsigned 0x80000000 arrives as 2147483648 and is refused, not
// wrapped to a negative number. Zero and negative sides pass here.
PictureSize Sized(const std::string& path, int64_t width, int64_t height, bool png) {
  if (!FitsSixteenBits(width) || !FitsSixteenBits(height)) {
    throw PictureError(PictureFault::SideTooLong, path,
                       std::to_string(width) + " x " + std::to_string(height));
  }
  return PictureSize{static_cast<int32_t>(width), static_cast<int32_t>(height), png};
}

}  // namespace

// Returns the error for the caller to throw. HeaderCutShort ignores why, so its callers pass an
// empty string.
RuntimeError PictureError(PictureFault fault, const std::string& path, const std::string& why) {
  switch (fault) {
    case PictureFault::NotAPicture:
      return RuntimeError(error::kInvalidFileFormat, "Invalid file format: " + path +
                                                         " is not a Windows bitmap or a PNG (" +
                                                         why + ")");
    case PictureFault::NotABitmap:
      return RuntimeError(error::kInvalidFileFormat,
                          "Invalid file format: " + path + " is not a Windows bitmap (" + why + ")");
    case PictureFault::NotAPng:
      return RuntimeError(error::kInvalidFileFormat,
                          "Invalid file format: " + path + " is not a PNG (" + why + ")");
    case PictureFault::HeaderCutShort:
      return RuntimeError(error::kInputPastEnd,
                          "Input past end of file: " + path + " ends within its header");
    case PictureFault::SideTooLong:
      return RuntimeError(error::kOverflow,
                          "Overflow: " + path + " is " + why + " pixels; a side is at most 32767");
    case PictureFault::Unsupported:
      break;
  }
  // Here why directly follows the path, so it must read as a predicate, such as "ends within its
  // header".
  return RuntimeError(platform::status::kInvalidArgument, path + " " + why);
}

namespace detail {

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

PictureSize RecognizePicture(platform::ReadableFile& file) {
  const std::string& path = file.Path();
  uint8_t bytes[kRecognizedBytes] = {};
  const size_t got = file.ReadAt(0, bytes, sizeof bytes);
  // The length is tested first: a file of fewer than 8 bytes cannot match and falls through to the
  // bitmap test.
  if (got >= sizeof kPngSignature && std::equal(std::begin(kPngSignature),
                                                std::end(kPngSignature), bytes)) {
    if (got < kPngHeaderBytes) throw PictureError(PictureFault::HeaderCutShort, path, {});
    if (!std::equal(bytes + 12, bytes + 16, "IHDR")) {
      throw PictureError(PictureFault::NotAPng, path, "its first chunk is not its header");
    }
    return Sized(path, ReadBigEndian32(bytes + 16), ReadBigEndian32(bytes + 20), true);
  }
  if (got < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    throw PictureError(PictureFault::NotAPicture, path,
                       "it begins with neither \"BM\" nor the PNG signature");
  }
  // Tested only after "BM" has matched, so a 2-byte "BM" file is cut short while a 1-byte file is
  // no picture at all.
  if (got < kRecognizedBytes) throw PictureError(PictureFault::HeaderCutShort, path, {});
  const uint32_t headerBytes = ReadLittleEndian32(bytes + detail::kBitmapFileHeaderBytes);
  if (headerBytes == kOs2HeaderBytes) {
    throw PictureError(PictureFault::NotABitmap, path, "its header is an OS/2 header of 12 bytes");
  }
  // Size 12 would fail here too; testing it earlier gives it its own words. Sizes above 40 pass.
  if (headerBytes < detail::kBitmapInfoHeaderBytes) {
    throw PictureError(PictureFault::NotABitmap, path,
                       "its header has only " + std::to_string(headerBytes) + " bytes");
  }
  // The cast to signed keeps a top-down height negative: 0xFFFFFF9C becomes -100.
  return Sized(path, static_cast<int32_t>(ReadLittleEndian32(bytes + 18)),
               static_cast<int32_t>(ReadLittleEndian32(bytes + 22)), false);
}

}  // namespace detail

}  // namespace pictures
