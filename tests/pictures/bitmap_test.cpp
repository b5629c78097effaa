// Surfaces made from bitmap files: the encodings that decode, and the files that must fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "picture_files.h"
#include "status_of.h"

namespace {

using namespace platform;
using test_support::StatusOf;

void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = (value >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

// A bitmap file. rows[y] holds row y from the top, already packed at bitsPerPixel (without
// padding); palette entries are 0x00RRGGBB.
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, uint16_t bitsPerPixel,
                            const std::vector<std::vector<uint8_t>>& rows,
                            const std::vector<uint32_t>& palette = {}) {
  const size_t rowBytes = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
  const size_t dataOffset = 54 + palette.size() * 4;
  std::vector<uint8_t> file(dataOffset + rowBytes * rows.size(), 0);
  file[0] = 'B', file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, static_cast<uint32_t>(dataOffset));
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(width));
  Put32(file, 22, static_cast<uint32_t>(height));
  Put16(file, 26, 1);
  Put16(file, 28, bitsPerPixel);
  Put32(file, 46, static_cast<uint32_t>(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) Put32(file, 54 + i * 4, palette[i]);
  for (size_t y = 0; y < rows.size(); ++y) {  // stored bottom-up
    std::copy(
        rows[y].begin(), rows[y].end(),
        file.begin() + static_cast<std::ptrdiff_t>(dataOffset + (rows.size() - 1 - y) * rowBytes));
  }
  return file;
}

using Bitmaps = pictures_test::PictureFiles;

// Every encoding below shows the same 3 x 2 image: top row red, green, blue; bottom row white,
// black, grey. Pixels come out as 0x00RRGGBB words with the spare byte 0.
const std::vector<uint32_t> kImage = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};

// The 3 x 2 picture below as run-length coded 8-bit data: each row in absolute mode (a 0, the
// count 3, the indices and a pad byte), an end of line, and the end of the picture.
std::vector<uint8_t> Rle8Bitmap(const std::vector<uint32_t>& palette) {
  std::vector<uint8_t> file = Bitmap(3, 2, 8, {}, palette);
  const std::vector<uint8_t> runs = {0, 3, 3, 4, 5, 0, 0, 0,   // bottom row
                                     0, 3, 2, 1, 0, 0, 0, 0,   // top row
                                     0, 1};
  file.insert(file.end(), runs.begin(), runs.end());
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 30, 1);
  Put32(file, 34, static_cast<uint32_t>(runs.size()));
  return file;
}

// A 32-bit file whose bit fields put red in the lowest byte and blue in the third.
std::vector<uint8_t> SwappedBitFields() {
  std::vector<uint8_t> file = Bitmap(3, 2, 32, {{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0},
                                                {255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0}},
                                     {0x0000FF, 0x00FF00, 0xFF0000});
  Put32(file, 30, 3);
  Put32(file, 46, 0);
  return file;
}

// The same file with a 124-byte info header in place of the 40-byte one.
std::vector<uint8_t> WithLongHeader(std::vector<uint8_t> file) {
  file.insert(file.begin() + 54, 124 - 40, 0);
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, 14 + 124);
  Put32(file, 14, 124);
  return file;
}

// A one-row bit-field file of 16-bit or 32-bit pixels (compression 3, the masks after the
// 40-byte header), or an uncompressed one when masks is empty.
std::vector<uint8_t> BitFieldRow(uint16_t bitsPerPixel, const std::vector<uint32_t>& masks,
                                 const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> row;
  for (const uint32_t pixel : pixels) {
    for (int byte = 0; byte < bitsPerPixel / 8; ++byte) row.push_back((pixel >> 8 * byte) & 0xFF);
  }
  std::vector<uint8_t> file = Bitmap(static_cast<int32_t>(pixels.size()), 1, bitsPerPixel, {row},
                                     masks);
  if (!masks.empty()) Put32(file, 30, 3);
  Put32(file, 46, 0);
  return file;
}

TEST_F(Bitmaps, BitFieldsScaleEachChannelToEightBits) {
  struct Case {
    const char* name;
    uint16_t bits;
    std::vector<uint32_t> masks;  // red, green, blue; empty: uncompressed
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> expected;  // 0x00RRGGBB
  };
  const Case cases[] = {
      {"32 bits, red at the top, green in the middle, blue in the third byte",
       32, {0xFF000000, 0x00000FF0, 0x00FF0000},
       {0xFF000000, 0x00000FF0, 0x00FF0000, 0x12345670, 0x0000000F},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x126734, 0x000000}},
      {"16 bits, 5-6-5", 16, {0xF800, 0x07E0, 0x001F},
       {0xFFFF, 0x0000, 0x8000, 0x0020, 0x001F},
       // 16 of 31 is 131.6, 1 of 63 is 4.05
       {0xFFFFFF, 0x000000, 0x840000, 0x000400, 0x0000FF}},
      {"16 bits uncompressed: 5-5-5", 16, {}, {0x7FFF, 0x0001, 0x0400, 0x8000},
       {0xFFFFFF, 0x000008, 0x080000, 0x000000}},
      {"16 bits, 4-4-4 in the low bits", 16, {0x0F00, 0x00F0, 0x000F},
       {0x0F00, 0x0080, 0x0003, 0xF000},
       // 8 of 15 is 136, 3 of 15 is 51; the top four bits are no channel's
       {0xFF0000, 0x008800, 0x000033, 0x000000}},
      {"32 bits, 10-10-10: a dark pixel scales to black", 32,
       {0x3FF00000, 0x000FFC00, 0x000003FF},
       {0x3FF00000, 0x00080000, 0x00000001, 0xC0000000},
       // 512 of 1023 is 127.6; 1 of 1023 is 0.25
       {0xFF0000, 0x008000, 0x000000, 0x000000}},
      {"32 bits, a 24-bit red and 1-bit green and blue", 32,
       {0x00FFFFFF, 0x01000000, 0x80000000},
       {0x00800000, 0x01000000, 0x80000000, 0x00000001},
       // 2^23 of 2^24 - 1 is 127.5000076
       {0x800000, 0x00FF00, 0x0000FF, 0x000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto width = static_cast<int32_t>(c.pixels.size());
    auto surface = Load(Write("fields.bmp", BitFieldRow(c.bits, c.masks, c.pixels)), width, 1);
    const std::span<const uint32_t> pixels = surface->Pixels();
    EXPECT_EQ(std::vector<uint32_t>(pixels.begin(), pixels.end()), c.expected);
  }
}

TEST_F(Bitmaps, BitFieldsThatDescribeNoPixelAreRefusedInWords) {
  struct Case {
    uint16_t bits;
    std::vector<uint32_t> masks;
    const char* reason;
  };
  const Case cases[] = {
      {32, {0x00FF0000, 0, 0x000000FF}, "its green bit field is empty (mask 0)"},
      {32, {0x00FF0000, 0x00FFFF00, 0x000000FF},
       "its red and green bit fields overlap (0x00FF0000 and 0x00FFFF00)"},
      {16, {0x7C00, 0x03E0, 0x001F0000}, "its blue bit field 0x001F0000 lies beyond its 16 bits a pixel"},
      {32, {0x00FF0000, 0x0000F0F0, 0x0000000F}, "its green bit field 0x0000F0F0 is not one run of bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(Refusal(Write("fields.bmp", BitFieldRow(c.bits, c.masks, {0, 0}))), c.reason);
  }
}

// Big enough for several threads: every row must land in its own place, whichever thread
// decodes it.
TEST_F(Bitmaps, LargePicturesDecodeEveryRowInItsPlace) {
  constexpr int32_t kWidth = 1500, kHeight = 2100;
  auto colour = [](int32_t x, int32_t y) { return uint32_t(x * 7 + y * 131) & 0x00FFFFFF; };
  std::vector<std::vector<uint8_t>> rows(kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      for (int byte = 0; byte < 3; ++byte) rows[y].push_back((colour(x, y) >> 8 * byte) & 0xFF);
    }
  }
  auto surface = Load(Write("large.bmp", Bitmap(kWidth, kHeight, 24, rows)));
  const std::span<const uint32_t> pixels = surface->Pixels();
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      ASSERT_EQ(pixels[size_t(y) * kWidth + x], colour(x, y)) << x << ", " << y;
    }
  }
}

TEST_F(Bitmaps, AStopAskedForGivesTheLoadUp) {
  const auto path = Write("good.bmp", Bitmap(3, 2, 24, {{0, 0, 255, 0, 255, 0, 255, 0, 0},
                                                        {1, 1, 1, 2, 2, 2, 3, 3, 3}}));
  RequestStop();
  EXPECT_EQ(StatusOf([&] { Load(path); }), status::kAborted);
}

TEST_F(Bitmaps, EncodingsDecodeToTheSamePixels) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"24 bits",
       Bitmap(3, 2, 24,
              {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 128, 128, 128}})},
      {"32 bits with a set spare byte", Bitmap(3, 2, 32,
                                               {{0, 0, 255, 7, 0, 255, 0, 7, 255, 0, 0, 7},
                                                {255, 255, 255, 7, 0, 0, 0, 7, 128, 128, 128, 7}})},
      {"8-bit palette", Bitmap(3, 2, 8, {{2, 1, 0}, {3, 4, 5}},
                               {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x808080})},
      {"8-bit run-length coded",
       Rle8Bitmap({0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x808080})},
      {"32 bits in bit fields", SwappedBitFields()},
      {"24 bits after a 124-byte header",
       WithLongHeader(
           Bitmap(3, 2, 24,
                  {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 128, 128, 128}}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto surface = Load(Write("image.bmp", c.file), 3, 2);
    ASSERT_EQ(surface->Width(), 3);
    ASSERT_EQ(surface->Height(), 2);
    const std::span<const uint32_t> pixels = surface->Pixels();
    EXPECT_EQ(std::vector<uint32_t>(pixels.begin(), pixels.end()), kImage);
  }
}

TEST_F(Bitmaps, OneBitFilesUseTheirTwoColours) {
  // 10 pixels a row cross a byte; row 0 from the top is 1011000001, row 1 is 0100000010.
  auto surface =
      Load(Write("mono.bmp", Bitmap(10, 2, 1, {{0b10110000, 0b01000000}, {0b01000000, 0b10000000}},
                                    {0x000000, 0xFFFFFF})));
  const char* expected[] = {"1011000001", "0100000010"};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 10; ++x)
      EXPECT_EQ(surface->Pixels()[y * 10 + x], expected[y][x] == '1' ? 0xFFFFFFU : 0U)
          << x << ", " << y;
}

TEST_F(Bitmaps, BadFilesFailCleanly) {
  const auto good =
      Bitmap(3, 2, 24, {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {1, 1, 1, 2, 2, 2, 3, 3, 3}});
  auto topDown = good;
  Put32(topDown, 22, static_cast<uint32_t>(-2));
  auto zeroWidth = good;
  Put32(zeroWidth, 18, 0);
  auto zeroHeight = good;
  Put32(zeroHeight, 22, 0);
  const std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
  const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 30);
  auto notABitmap = good;
  notABitmap[0] = 'X';
  auto hugeHeader = good;
  Put32(hugeHeader, 14, 0xFFFFFFFF);

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {{"top-down", topDown},       {"zero width", zeroWidth},
                        {"zero height", zeroHeight}, {"truncated pixels", truncated},
                        {"truncated header", headerOnly},
                        {"a header longer than the file", hugeHeader}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Refusal(Write("bad.bmp", c.file));
  }
  // What the file's first bytes show is refused with the number of its own fault.
  EXPECT_EQ(Failure(Write("bad.bmp", notABitmap)),
            "321: Invalid file format: {file} is not a Windows bitmap or a PNG (it begins with "
            "neither \"BM\" nor the PNG signature)");
  EXPECT_EQ(Failure(Write("bad.bmp", {})).substr(0, 5), "321: ");
  EXPECT_EQ(Failure(Write("bad.bmp", {good.begin(), good.begin() + 20})),
            "62: Input past end of file: {file} ends within its header");
}

TEST_F(Bitmaps, FileErrors) {
  const auto path =
      Write("good.bmp",
            Bitmap(3, 2, 24, {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {1, 1, 1, 2, 2, 2, 3, 3, 3}}));
  EXPECT_EQ(StatusOf([&] { Load((folder / "missing.bmp").string()); }), error::kFileNotFound);
  EXPECT_EQ(StatusOf([&] { Load(folder.string()); }), error::kPathAccess) << "a folder is no file";
  EXPECT_EQ(Load(path, 3, 2)->Pixels()[2], 0x0000FFU);
}

}  // namespace
