// Pictures written as a screenshot's PNG and a saved terrain's bitmap read back with the same
// pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/picture_header.h"
#include "pictures/picture_writer.h"
#include "pictures/png_file.h"
#include "platform/saved_file.h"

namespace {

namespace fs = std::filesystem;
using platform::FileWriter;
using platform::SaveNewFile;

// Writes one generated picture to disk as a PNG and as a bitmap, then decodes each file with the
// program's own readers and compares every pixel. Both rounds share one pixel source and one read
// buffer. The files live in a temporary folder named after the process, which is deleted with its
// contents after the test.
struct SavedPictures : ::testing::Test {
  SavedPictures()
      : top(fs::temp_directory_path() / ("saved_pictures_" + std::to_string(::getpid()))) {
    fs::create_directories(top);
  }
  ~SavedPictures() override { fs::remove_all(top); }

  fs::path top;
};

// A picture with every byte value in each channel, and a spare byte the files do not keep.
std::vector<uint32_t> TestPicture(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The multiplier is odd, so the lowest byte runs through all 256 values every 256 pixels;
    // pixel 1 is 0x3779B1. The mask keeps the spare byte 0, without which the exact comparison
    // after reading could not hold.
    pixels[i] = static_cast<uint32_t>((i * 2654435761u) & 0x00FFFFFF);
  }
  return pixels;
}

TEST_F(SavedPictures, ReadBackWithTheirPixels) {
  const int32_t width = 300, height = 7;
  const std::vector<uint32_t> pixels = TestPicture(width, height);
  auto save = [&](const char* extension, auto write) {
    return SaveNewFile(top, "picture", extension, [&](FileWriter& out) {
      write(out, pixels.data(), width, height);
    });
  };
  std::vector<uint32_t> read(pixels.size());

  platform::ReadableFile png(save(".png", pictures::WritePng));
  ASSERT_TRUE(pictures::detail::RecognizePicture(png).Png);
  pictures::detail::PngReader reader(png);
  ASSERT_EQ(reader.Width(), width);
  ASSERT_EQ(reader.Height(), height);
  reader.Decode(read.data(), [] { return false; });
  EXPECT_EQ(read, pixels);

  platform::ReadableFile bitmap(save(".bmp", pictures::WriteBitmap));
  const pictures::detail::BitmapHeader header = pictures::detail::ReadBitmapHeader(bitmap);
  ASSERT_EQ(header.Width, width);
  ASSERT_EQ(header.Height, height);
  // 54 bytes of headers and four bytes a pixel without row padding: 54 + 4 * 2100 = 8454.
  EXPECT_EQ(bitmap.Size(), 54u + 4u * pixels.size());
  // Clears the PNG's pixels, which would otherwise let a bitmap decoder that writes nothing pass.
  std::fill(read.begin(), read.end(), 0);
  pictures::detail::DecodeBitmap(bitmap, header, read.data(), [] { return false; });
  EXPECT_EQ(read, pixels);
}

}  // namespace
