// Picture files. libpng reports a failure by a long jump: the PNG is written under one setjmp in
// a frame that holds nothing with a destructor, and a failed write of the file is kept and
// thrown again once the jump has landed.
#include "pictures/picture_writer.h"

#include <png.h>

#include <array>
#include <exception>
#include <vector>

#include "platform/runtime_error.h"

namespace pictures {

using platform::FileWriter;
using platform::RuntimeError;

namespace {

struct PngWriting {
  FileWriter* out = nullptr;
  std::exception_ptr failure;
  char message[200] = {};
};

void OnWrite(png_structp png, png_bytep bytes, png_size_t count) {
  auto* writing = static_cast<PngWriting*>(png_get_io_ptr(png));
  try {
    writing->out->Write(bytes, count);
  } catch (...) {
    writing->failure = std::current_exception();
    png_error(png, "the file cannot be written");
  }
}

void OnFlush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
  auto* writing = static_cast<PngWriting*>(png_get_error_ptr(png));
  std::snprintf(writing->message, sizeof writing->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Every call into libpng, between the setjmp and the end of the image. rgb holds one row.
bool WriteRows(png_structp png, png_infop info, const uint32_t* pixels, int32_t width,
               int32_t height, uint8_t* rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      rgb[3 * x] = static_cast<uint8_t>(row[x] >> 16);
      rgb[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      rgb[3 * x + 2] = static_cast<uint8_t>(row[x]);
    }
    png_write_row(png, rgb);
  }
  png_write_end(png, nullptr);
  return true;
}

void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

}  // namespace

void WritePng(FileWriter& out, const uint32_t* pixels, int32_t width, int32_t height) {
  std::vector<uint8_t> rgb(3 * static_cast<size_t>(width));
  PngWriting writing;
  writing.out = &out;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, OnError, OnWarning);
  if (png == nullptr) {
    throw RuntimeError(platform::error::kOutOfMemory, "Out of memory: the PNG's state");
  }
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &writing, OnWrite, OnFlush);
  const bool written = info != nullptr && WriteRows(png, info, pixels, width, height, rgb.data());
  png_destroy_write_struct(&png, &info);
  if (writing.failure) std::rethrow_exception(writing.failure);
  if (!written) {
    throw RuntimeError(platform::status::kInvalidArgument,
                       std::string("the PNG cannot be made: ") + writing.message);
  }
}

void WriteBitmap(FileWriter& out, const uint32_t* pixels, int32_t width, int32_t height) {
  constexpr uint32_t kHeaderBytes = 14 + 40;
  const uint64_t rowBytes = 4 * static_cast<uint64_t>(width);
  const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(height);
  std::array<uint8_t, kHeaderBytes> header{};
  header[0] = 'B';
  header[1] = 'M';
  // A file past 4 GiB cannot say its size; readers take the pixels' size from the header.
  Put32(&header[2], pixelBytes + kHeaderBytes > UINT32_MAX
                        ? 0
                        : static_cast<uint32_t>(pixelBytes + kHeaderBytes));
  Put32(&header[10], kHeaderBytes);
  Put32(&header[14], 40);
  Put32(&header[18], static_cast<uint32_t>(width));
  Put32(&header[22], static_cast<uint32_t>(height));
  Put16(&header[26], 1);
  Put16(&header[28], 32);
  Put32(&header[30], 0);  // uncompressed
  Put32(&header[34], pixelBytes > UINT32_MAX ? 0 : static_cast<uint32_t>(pixelBytes));
  Put32(&header[38], 3780);  // 96 dots per inch
  Put32(&header[42], 3780);
  out.Write(header.data(), header.size());
  for (int32_t y = height; y-- > 0;) {
    out.Write(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), rowBytes);
  }
}

}  // namespace pictures
