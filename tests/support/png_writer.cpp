// PNG writing through libpng for the tests and benchmarks; failures throw std::runtime_error.
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace png_test {

namespace {

// libpng's error callback must not return to it, so this leaves by an exception, which also
// carries libpng's message to the test.
[[noreturn]] void OnError(png_structp, png_const_charp message) {
  throw std::runtime_error(std::string("libpng: ") + message);
}
// Given to libpng so that warnings are dropped; without a callback it prints them to stderr.
void OnWarning(png_structp, png_const_charp) {}

// One libpng writer with its info, released however the writing ends.
struct Writer {
  Writer() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
    if (!info) throw std::runtime_error("libpng: no writer");
  }
  ~Writer() { png_destroy_write_struct(&png, &info); }
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// The samples of one row packed at the depth: below 8 bits the first sample in the highest bits,
// 16 bits big-endian.
std::vector<uint8_t> Pack(const std::vector<uint16_t>& samples, int depth) {
  // Rounded up to whole bytes: three 4-bit samples are 12 bits and take 2 bytes. The zero fill
  // matters, because samples are ORed in below and the unused last bits stay 0.
  std::vector<uint8_t> bytes((samples.size() * static_cast<size_t>(depth) + 7) / 8, 0);
  for (size_t i = 0; i < samples.size(); ++i) {
    if (depth == 16) {
      bytes[2 * i] = static_cast<uint8_t>(samples[i] >> 8);
      bytes[2 * i + 1] = static_cast<uint8_t>(samples[i]);
    } else {
      const size_t bit = i * static_cast<size_t>(depth);
      // At depth 2, sample 5 starts at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4, so a value
      // of 3 adds 0x30. At depth 8 the shift is 0. Samples must fit the depth, as higher bits are
      // not masked off and would spill into the neighbour before.
      bytes[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - depth - bit % 8));
    }
  }
  return bytes;
}

// libpng hands over the output piece by piece; the io pointer is the vector that EncodePng
// registered with png_set_write_fn.
void AppendTo(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

// Describes the whole picture in the info struct first, then lets one png_write_png call write
// every chunk into the vector. Samples needs one entry for each of the Height rows, since libpng
// reads that many row pointers.
std::vector<uint8_t> EncodePng(const PngPicture& picture) {
  Writer writer;
  std::vector<uint8_t> out;
  png_set_write_fn(writer.png, &out, AppendTo, nullptr);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(picture.Width),
               static_cast<png_uint_32>(picture.Height), picture.BitDepth, picture.ColourType,
               picture.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const uint32_t rgb : picture.Palette) {
    // Palette entries are 0xRRGGBB: 0xFF8000 becomes 255, 128, 0.
    palette.push_back({static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                       static_cast<png_byte>(rgb)});
  }
  if (!palette.empty()) {
    png_set_PLTE(writer.png, writer.info, palette.data(), static_cast<int>(palette.size()));
  }
  png_color_16 transparent{};
  if (picture.TransparentColour) {
    const auto& colour = *picture.TransparentColour;
    // The first component serves as both grey and red; libpng uses the one that fits the colour
    // type.
    transparent.gray = colour[0];
    transparent.red = colour[0];
    transparent.green = colour[1];
    transparent.blue = colour[2];
  }
  if (!picture.PaletteAlpha.empty() || picture.TransparentColour) {
    // One call covers both forms of transparency: alpha values for palette entries, or a single
    // colour for grey and RGB pictures.
    png_set_tRNS(writer.png, writer.info, picture.PaletteAlpha.data(),
                 static_cast<int>(picture.PaletteAlpha.size()),
                 picture.TransparentColour ? &transparent : nullptr);
  }
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_bytep> pointers;
  for (const auto& samples : picture.Samples) rows.push_back(Pack(samples, picture.BitDepth));
  for (auto& row : rows) pointers.push_back(row.data());
  // libpng keeps these pointers and does not copy the rows, so rows and pointers must both live
  // until png_write_png returns. Rows are given in full even for an interlaced picture; libpng
  // picks out the passes itself.
  png_set_rows(writer.png, writer.info, pointers.data());
  png_write_png(writer.png, writer.info, PNG_TRANSFORM_IDENTITY, nullptr);
  return out;
}

// Writes row by row from the callback, called from y = 0 downwards, so only one row of the picture
// is in memory here.
void WriteRgbPng(const std::string& path, int32_t width, int32_t height, int level,
                 const std::function<void(int32_t y, uint8_t* bytes)>& row) {
  // Declared before the writer, so the file is closed only after libpng's structs are gone.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);
  Writer writer;
  png_init_io(writer.png, file.get());
  png_set_compression_level(writer.png, level);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  // Three bytes a pixel, so 300 for a width of 100. The buffer is reused without clearing: the
  // callback must fill all of it, or bytes of the row before remain.
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    row(y, bytes.data());
    png_write_row(writer.png, bytes.data());
  }
  png_write_end(writer.png, writer.info);
}

// Returns a copy in which the first chunk of this type carries the new data, with its length and
// CRC made to match; the other bytes stay as they were.
std::vector<uint8_t> WithChunkData(const std::vector<uint8_t>& png, const char type[4],
                                   const std::vector<uint8_t>& data) {
  auto be32 = [](const uint8_t* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
  };
  auto putBe32 = [](std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
  };
  // Starts after the 8-byte signature. A chunk is its length, type, data and CRC, 12 bytes plus
  // the data: IHDR with 13 data bytes at 8 puts the next chunk at 33.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = be32(&png[at]);
    if (std::memcmp(&png[at + 4], type, 4) == 0) {
      std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
      putBe32(out, static_cast<uint32_t>(data.size()));
      std::vector<uint8_t> typed(type, type + 4);
      typed.insert(typed.end(), data.begin(), data.end());
      out.insert(out.end(), typed.begin(), typed.end());
      // A PNG chunk's CRC covers the type and the data but not the length, hence the joined
      // buffer.
      putBe32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
      out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length), png.end());
      return out;
    }
    at += 12 + length;
  }
  throw std::runtime_error(std::string("no chunk ") + std::string(type, 4));
}

}  // namespace png_test
