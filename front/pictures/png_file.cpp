// PNG decoding through libpng, which reports its failures by a long jump: every call into it
// runs under Guard, in frames that hold nothing with a destructor, and the failure becomes a
// RuntimeError only after the jump has landed.
#include "pictures/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pictures/picture_header.h"
#include "platform/runtime_error.h"

namespace pictures::detail {

using platform::ReadableFile;
using platform::RuntimeError;
namespace error = platform::error;

namespace {

// How many rows are decoded between two looks at the stop request.
constexpr int32_t kRowsBetweenStopChecks = 64;

[[noreturn]] void Refuse(const ReadableFile& file, const std::string& reason) {
  throw PictureError(PictureFault::Unsupported, file.Path(), reason);
}

}  // namespace

struct PngReader::Reading {
  explicit Reading(ReadableFile& from) : file(from) {}
  ~Reading() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }

  ReadableFile& file;
  uint64_t position = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int passes = 1;
  // What ended libpng's work, set before its jump: its own message, the file's end, or a failed
  // read with the file layer's error.
  char message[200] = {};
  char warning[200] = {};  // libpng's first warning, which may say more than its error
  bool endedEarly = false;
  int32_t readError = 0;
  std::string readErrorText;
};

namespace {

using Reading = PngReader::Reading;

void OnError(png_structp png, png_const_charp message) {
  auto* reading = static_cast<Reading*>(png_get_error_ptr(png));
  std::snprintf(reading->message, sizeof reading->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
  auto* reading = static_cast<Reading*>(png_get_error_ptr(png));
  if (reading->warning[0] == '\0') {
    std::snprintf(reading->warning, sizeof reading->warning, "%s", message);
  }
}

void OnRead(png_structp png, png_bytep bytes, size_t count) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  size_t got = 0;
  bool failed = false;
  try {
    got = reading->file.ReadAt(reading->position, bytes, count);
  } catch (const RuntimeError& error) {
    reading->readError = error.Number();
    reading->readErrorText = error.Description();
    failed = true;
  }
  reading->position += got;
  if (failed) png_error(png, "the file cannot be read");
  if (got < count) {
    reading->endedEarly = true;
    png_error(png, "the file ends early");
  }
}

// Runs steps, which call libpng; false when libpng failed and jumped back here.
template <typename Steps>
bool Guard(Reading& reading, Steps&& steps) {
  if (setjmp(png_jmpbuf(reading.png)) != 0) return false;
  steps();
  return true;
}

// Turns libpng's failure into the program's error; whereEnded says which part the file's end
// cut short.
[[noreturn]] void Fail(const Reading& reading, const char* whereEnded) {
  if (reading.readError != 0) throw RuntimeError(reading.readError, reading.readErrorText);
  if (reading.endedEarly) Refuse(reading.file, whereEnded);
  if (std::strcmp(reading.message, "Out of Memory") == 0 ||
      std::strcmp(reading.message, "Out of memory") == 0) {
    throw RuntimeError(error::kOutOfMemory,
                       "Out of memory: decoding " + reading.file.Path() + " (" +
                           std::to_string(reading.width) + " x " +
                           std::to_string(reading.height) + " pixels)");
  }
  std::string reason = std::string("cannot be decoded: ") + reading.message;
  if (reading.warning[0] != '\0') reason += std::string(" (") + reading.warning + ")";
  Refuse(reading.file, reason);
}

// libpng's rows are blue, green, red, alpha: a fully transparent pixel is open space, any other
// keeps its colour with the spare byte 0.
void ToCells(uint32_t* row, size_t width) {
  for (size_t x = 0; x < width; ++x) row[x] = (row[x] >> 24) == 0 ? 0 : row[x] & 0x00FFFFFFu;
}

// Every colour type and depth becomes 8-bit blue, green, red, alpha; without an alpha channel
// or a transparent colour, alpha is 255.
void AskForFourBytesAPixel(png_structp png, png_infop info) {
  const png_byte colourType = png_get_color_type(png, info);
  const png_byte depth = png_get_bit_depth(png, info);
  const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (transparentColour) png_set_tRNS_to_alpha(png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (depth == 16) png_set_scale_16(png);
  if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparentColour) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_bgr(png);
}

}  // namespace

PngReader::PngReader(ReadableFile& file) : reading_(std::make_unique<Reading>(file)) {
  Reading& reading = *reading_;
  reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, OnError, OnWarning);
  if (reading.png) reading.info = png_create_info_struct(reading.png);
  if (!reading.info) {
    throw RuntimeError(error::kOutOfMemory, "Out of memory: reading " + file.Path());
  }
  png_set_read_fn(reading.png, &reading, OnRead);
  // Only what the pixels need: every ancillary chunk but transparency is skipped, never
  // decompressed. The size's limit is ours, checked below in words.
  png_set_keep_unknown_chunks(reading.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_user_limits(reading.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  if (!Guard(reading, [&reading] { png_read_info(reading.png, reading.info); })) {
    Fail(reading, "ends within its header");
  }
  // Its sides fit 16 bits: the header was recognized before.
  const png_uint_32 width = png_get_image_width(reading.png, reading.info);
  const png_uint_32 height = png_get_image_height(reading.png, reading.info);
  reading.width = static_cast<int32_t>(width);
  reading.height = static_cast<int32_t>(height);
  if (!Guard(reading, [&reading] {
        AskForFourBytesAPixel(reading.png, reading.info);
        reading.passes = png_set_interlace_handling(reading.png);
        png_read_update_info(reading.png, reading.info);
      })) {
    Fail(reading, "ends within its header");
  }
  if (png_get_rowbytes(reading.png, reading.info) != size_t{width} * 4) {
    Refuse(file, "cannot be decoded: its rows are not four bytes a pixel");
  }
}

PngReader::~PngReader() = default;

int32_t PngReader::Width() const { return reading_->width; }
int32_t PngReader::Height() const { return reading_->height; }

void PngReader::Decode(uint32_t* pixels, const StopCheck& stop) {
  Reading& reading = *reading_;
  const auto width = static_cast<size_t>(reading.width);
  // An interlaced file's later passes fill in the rows of the earlier ones, in libpng's own
  // layout, so its rows become cells only once every pass is done.
  const bool interlaced = reading.passes > 1;
  bool stopped = false;
  const bool decoded = Guard(reading, [&] {
    for (int pass = 0; pass < reading.passes; ++pass) {
      for (int32_t y = 0; y < reading.height; ++y) {
        if (y % kRowsBetweenStopChecks == 0 && stop()) {
          stopped = true;
          return;
        }
        uint32_t* row = pixels + static_cast<size_t>(y) * width;
        png_read_row(reading.png, reinterpret_cast<png_bytep>(row), nullptr);
        if (!interlaced) ToCells(row, width);
      }
    }
  });
  if (stopped) GiveUpLoading(reading.file);
  if (!decoded) Fail(reading, "ends before its last row of pixels");
  if (interlaced) ToCells(pixels, width * static_cast<size_t>(reading.height));
}

}  // namespace pictures::detail
