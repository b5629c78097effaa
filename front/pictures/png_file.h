// PNG files: the header read and checked before any pixel, then the rows decoded by libpng
// straight into their picture's memory as 32-bit words (bytes blue, green, red, spare = 0).
#pragma once

#include <cstdint>
#include <memory>

#include "pictures/picture.h"
#include "platform/readable_file.h"

namespace pictures::detail {

// One PNG file being read: its header at construction, its pixels by Decode.
class PngReader {
 public:
  // Reads and checks the header: a PNG of positive size at most 32767 a side. A refusal throws
  // RuntimeError kInvalidArgument, in words that name the file.
  explicit PngReader(platform::ReadableFile& file);
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  int32_t Width() const;
  int32_t Height() const;

  // Decodes every colour type and bit depth, interlaced or not, into pixels, Width x Height
  // words with the top row first: 16-bit channels scaled to 8 bits, a fully transparent pixel
  // black (open space), any other its colour. Once only. A file cut short or damaged throws
  // kInvalidArgument in words; status::kAborted, with the pixels half written, when stop turns
  // true.
  void Decode(uint32_t* pixels, const StopCheck& stop);

  // libpng's state for the file, known only where the file is read.
  struct Reading;

 private:
  std::unique_ptr<Reading> reading_;
};

}  // namespace pictures::detail
