// Bitmap decoding: our own header checks, then SDL's decoder and pixel conversion.
#include "platform/bitmap.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/core.h"

namespace platform::detail {

namespace {

// Turns the bytes of a bitmap file in memory into 32-bit pixels with the spare byte cleared.
// DecodeBitmap runs CheckHeader first, so size, row order and, for uncompressed data, file length
// are settled before SDL sees the bytes. SDL then loads the picture, converts it to one pixel
// format, and the rows are copied out without padding. Every refusal goes through Reject, which
// throws under one operation name.
constexpr const char* kOperation = "CreateSurfaceFromFile";
// 134,217,728 pixels, which at 4 bytes each make 512 MiB of decoded picture.
constexpr int64_t kMaxPixels = int64_t{1} << 27;

[[noreturn]] void Reject(const std::string& reason) {
  Fail(status::kInvalidArgument, kOperation, reason);
}

// Little-endian: bytes 36 00 00 00 give 54. Each byte is widened before its shift, since a
// promoted int shifted by 24 could reach the sign bit. The caller makes sure that offset + 3 is in
// range.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Checks what the program relies on before any decoding: a bottom-up image of positive size
// (the program reads the size from the header itself) and, for uncompressed data, every row.
void CheckHeader(std::span<const uint8_t> file) {
  constexpr size_t kHeaders = 14 + 40;
  if (file.size() < kHeaders || file[0] != 'B' || file[1] != 'M') Reject("not a bitmap file");
  if (ReadU32(file, 14) < 40) Reject("unsupported bitmap header");
  const auto width = static_cast<int32_t>(ReadU32(file, 18));
  const auto height = static_cast<int32_t>(ReadU32(file, 22));
  if (height < 0) Reject("top-down bitmaps are not supported");
  if (width <= 0 || height == 0) Reject("the bitmap has no pixels");
  if (int64_t{width} * height > kMaxPixels) Reject("the bitmap is too large");

  const uint16_t bitsPerPixel = ReadU16(file, 28);
  const uint32_t compression = ReadU32(file, 30);
  constexpr uint32_t kUncompressed = 0;
  constexpr uint32_t kBitFields = 3;
  if (compression != kUncompressed && compression != kBitFields) return;  // left to the decoder
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes.
  const int64_t rowBytes = (int64_t{width} * bitsPerPixel + 31) / 32 * 4;
  const int64_t end = int64_t{ReadU32(file, 10)} + rowBytes * height;
  if (end > static_cast<int64_t>(file.size())) Reject("the bitmap file is truncated");
}

}  // namespace

DecodedBitmap DecodeBitmap(std::span<const uint8_t> file) {
  CheckHeader(file);
  SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  // The 1 makes SDL close the stream, also when decoding fails.
  SDL_Surface* loaded = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
  if (!loaded) Reject(std::string("cannot decode the bitmap: ") + SDL_GetError());
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!converted) Reject(std::string("cannot convert the bitmap: ") + SDL_GetError());

  DecodedBitmap bitmap;
  bitmap.Width = converted->w;
  bitmap.Height = converted->h;
  bitmap.Pixels.resize(static_cast<size_t>(converted->w) * converted->h);
  SDL_LockSurface(converted);
  for (int y = 0; y < converted->h; ++y) {
    // Rows start pitch bytes apart, which may be more than w * 4, so they are copied one by one.
    const auto* row = static_cast<const uint8_t*>(converted->pixels) + y * converted->pitch;
    uint32_t* out = bitmap.Pixels.data() + static_cast<size_t>(y) * converted->w;
    std::memcpy(out, row, static_cast<size_t>(converted->w) * 4);
    for (int x = 0; x < converted->w; ++x) out[x] &= 0x00FFFFFFU;  // the spare byte is 0
  }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  return bitmap;
}

}  // namespace platform::detail
