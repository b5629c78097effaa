// Bitmap decoding: our own header checks, our own row decoders for uncompressed 16-, 24- and
// 32-bit data and for bit fields, and the system's decoder for every other encoding.
#include "pictures/bitmap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pictures/picture_header.h"
#include "pictures/row_bands.h"
#include "platform/bitmap_decoder.h"
#include "platform/runtime_error.h"

namespace pictures::detail {

using platform::ReadableFile;

namespace {

constexpr size_t kMaskBytes = 12;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
// Rows are read in chunks of about this size, which stay in the cache while they are decoded.
constexpr size_t kChunkBytes = size_t{256} << 10;

[[noreturn]] void Refuse(const ReadableFile& file, const std::string& reason) {
  throw PictureError(PictureFault::Unsupported, file.Path(), reason);
}

uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint64_t RowBytes(const BitmapHeader& header) {
  return (uint64_t{static_cast<uint32_t>(header.Width)} * header.BitsPerPixel + 31) / 32 * 4;
}

// 32-bit pixels with a byte a channel in the usual places: a plain copy.
constexpr ChannelMasks kByteMasks{0x00FF0000, 0x0000FF00, 0x000000FF};
// 16-bit uncompressed pixels: 5 bits a channel.
constexpr ChannelMasks kFiveBitMasks{0x7C00, 0x03E0, 0x001F};

bool SameMasks(const ChannelMasks& a, const ChannelMasks& b) {
  return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

bool ReadStraight(const BitmapHeader& header) {
  if (header.Compression == kBitFields) {
    return header.BitsPerPixel == 16 || header.BitsPerPixel == 32;
  }
  return header.Compression == kUncompressed &&
         (header.BitsPerPixel == 16 || header.BitsPerPixel == 24 || header.BitsPerPixel == 32);
}

uint32_t LoadWord(const uint8_t* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// Row decoders: width pixels of one file row into one row of words.
void Decode24(const uint8_t* row, uint32_t* out, int32_t width) {
  // Four pixels are three words: B0 G0 R0 B1, G1 R1 B2 G2, R2 B3 G3 R3.
  int32_t x = 0;
  for (; x + 4 <= width; x += 4, row += 12) {
    const uint32_t w0 = LoadWord(row), w1 = LoadWord(row + 4), w2 = LoadWord(row + 8);
    out[x] = w0 & 0x00FFFFFFu;
    out[x + 1] = (w0 >> 24) | (w1 & 0xFFFFu) << 8;
    out[x + 2] = (w1 >> 16) | (w2 & 0xFFu) << 16;
    out[x + 3] = w2 >> 8;
  }
  for (; x < width; ++x, row += 3) {
    out[x] = uint32_t{row[0]} | uint32_t{row[1]} << 8 | uint32_t{row[2]} << 16;
  }
}

void Decode32(const uint8_t* row, uint32_t* out, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    out[x] = LoadWord(row + 4 * static_cast<size_t>(x)) & 0x00FFFFFFu;  // the spare byte is 0
  }
}

using RowDecoder = std::function<void(const uint8_t* row, uint32_t* out, int32_t width)>;

RowDecoder ChooseRowDecoder(const BitmapHeader& header) {
  if (header.BitsPerPixel == 24) return Decode24;
  if (header.BitsPerPixel == 32 && SameMasks(header.Masks, kByteMasks)) return Decode32;
  auto fields = std::make_shared<const BitFieldDecoder>(header.Masks, header.BitsPerPixel);
  return [fields](const uint8_t* row, uint32_t* out, int32_t width) {
    fields->DecodeRow(row, out, width);
  };
}

// Uncompressed rows, bottom row first in the file, read in chunks and decoded into place: bands
// of file rows on threads of their own, each with its own chunk.
void DecodeStraight(ReadableFile& file, const BitmapHeader& header, uint32_t* pixels,
                    const StopCheck& stop) {
  const auto rowBytes = static_cast<size_t>(RowBytes(header));
  const size_t rowsAChunk = std::max<size_t>(1, kChunkBytes / rowBytes);
  const RowDecoder decodeRow = ChooseRowDecoder(header);
  const auto width = static_cast<size_t>(header.Width);
  const int32_t threads = ThreadsFor(width * static_cast<size_t>(header.Height));
  ForEachRowBand(header.Height, threads,
                 [&](int32_t begin, int32_t end, const std::atomic<bool>& abandon) {
    std::vector<uint8_t> chunk(rowsAChunk * rowBytes);
    for (int32_t fileRow = begin; fileRow < end;) {
      if (abandon) return;
      if (stop()) GiveUpLoading(file);
      const size_t rows = std::min<size_t>(rowsAChunk, static_cast<size_t>(end - fileRow));
      const size_t wanted = rows * rowBytes;
      const uint64_t offset =
          header.PixelOffset + uint64_t{rowBytes} * static_cast<uint32_t>(fileRow);
      if (file.ReadAt(offset, chunk.data(), wanted) != wanted) {
        Refuse(file, "ended before its last row of pixels");
      }
      for (size_t i = 0; i < rows; ++i, ++fileRow) {
        const size_t imageRow = static_cast<size_t>(header.Height - 1 - fileRow);
        decodeRow(chunk.data() + i * rowBytes, pixels + imageRow * width, header.Width);
      }
    }
  });
}

// Every other encoding: the system's decoder.
void DecodeWithSystem(ReadableFile& file, const BitmapHeader& header, uint32_t* pixels) {
  const auto failure =
      platform::DecodeBitmapWithSystem(file, header.Width, header.Height, pixels);
  if (!failure) return;
  if (failure->OutOfMemory) {
    throw platform::RuntimeError(
        platform::error::kOutOfMemory,
        "Out of memory: decoding " + file.Path() + " (" + std::to_string(header.Width) + " x " +
            std::to_string(header.Height) + " pixels at " + std::to_string(header.BitsPerPixel) +
            " bits)");
  }
  Refuse(file, failure->Reason);
}

}  // namespace

BitmapHeader ReadBitmapHeader(ReadableFile& file) {
  // The info header and the three masks of bit fields that follow it (or lie in its longer
  // forms at the same place).
  uint8_t bytes[kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes + kMaskBytes] = {};
  const size_t got = file.ReadAt(0, bytes, sizeof bytes);
  const uint32_t infoBytes = ReadLittleEndian32(bytes + kBitmapFileHeaderBytes);
  if (got < kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes) {
    Refuse(file, "ends within its header");
  }
  if (kBitmapFileHeaderBytes + uint64_t{infoBytes} > file.Size()) {
    Refuse(file, "has a header of " + std::to_string(infoBytes) + " bytes, longer than the file (" +
                     std::to_string(file.Size()) + " bytes)");
  }

  BitmapHeader header;
  header.PixelOffset = ReadLittleEndian32(bytes + 10);
  header.Width = static_cast<int32_t>(ReadLittleEndian32(bytes + 18));
  header.Height = static_cast<int32_t>(ReadLittleEndian32(bytes + 22));
  header.BitsPerPixel = ReadU16(bytes + 28);
  header.Compression = ReadLittleEndian32(bytes + 30);
  const std::string size = std::to_string(header.Width) + " x " + std::to_string(header.Height);
  if (header.Height < 0) {
    Refuse(file, "is stored top-down (its height is negative), which is not supported");
  }
  if (header.Width <= 0 || header.Height == 0) Refuse(file, "has no pixels (" + size + ")");
  switch (header.BitsPerPixel) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default:
      Refuse(file, "has " + std::to_string(header.BitsPerPixel) +
                       " bits a pixel, which is not supported");
  }
  if (header.Compression != kUncompressed && header.Compression != kRle8 &&
      header.Compression != kRle4 && header.Compression != kBitFields) {
    Refuse(file, "uses compression " + std::to_string(header.Compression) +
                     ", which is not supported");
  }
  if (header.Compression == kBitFields) {
    if (got < sizeof bytes) Refuse(file, "ends within its bit fields");
    header.Masks = {ReadLittleEndian32(bytes + 54), ReadLittleEndian32(bytes + 58),
                    ReadLittleEndian32(bytes + 62)};
  } else {
    header.Masks = header.BitsPerPixel == 16 ? kFiveBitMasks : kByteMasks;
  }
  if (ReadStraight(header)) {
    if (const auto fault = CheckChannelMasks(header.Masks, header.BitsPerPixel)) Refuse(file, *fault);
  }
  if (header.Compression == kUncompressed || header.Compression == kBitFields) {
    const uint64_t end =
        header.PixelOffset + RowBytes(header) * static_cast<uint32_t>(header.Height);
    if (end > file.Size()) {
      Refuse(file, "is cut short: its pixels need " + std::to_string(end) +
                       " bytes, the file has " + std::to_string(file.Size()));
    }
  }
  return header;
}

void DecodeBitmap(ReadableFile& file, const BitmapHeader& header, uint32_t* pixels,
                  const StopCheck& stop) {
  if (ReadStraight(header)) {
    DecodeStraight(file, header, pixels, stop);
  } else {
    DecodeWithSystem(file, header, pixels);
  }
}

}  // namespace pictures::detail
