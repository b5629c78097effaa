// Surfaces made from PNG files: every colour type and bit depth, plain and interlaced, with
// transparency; and the files that must fail, in words.
#include <gtest/gtest.h>
#include <png.h>

#include "picture_files.h"
#include "png_writer.h"
#include "status_of.h"

namespace {

using namespace platform;
using png_test::EncodePng;
using png_test::PngPicture;
using png_test::WithChunkData;
using test_support::StatusOf;

using Pngs = pictures_test::PictureFiles;

// Encodes small pictures with png_writer.h, writes them to the fixture's folder and loads them
// through the same path as the bitmap tests. Good files are compared pixel by pixel, once plain
// and once interlaced. Damaged ones are made by altering an encoded noise picture, and are judged
// by the exact words or number of the error. A load that is asked to stop must end as aborted.
constexpr uint32_t kWhite = 0xFFFFFF;

// Samples scaled from 8 to 16 bits, so that a 16-bit file shows the 8-bit values again.
std::vector<std::vector<uint16_t>> Wide(std::vector<std::vector<uint16_t>> rows) {
  for (auto& row : rows) {
    // 257 is 65535 / 255, so it repeats the byte in both halves: 128 becomes 0x8080 and 255
    // becomes 0xFFFF. Rounding back to 8 bits gives exactly the old value.
    for (uint16_t& sample : row) sample = static_cast<uint16_t>(sample * 257);
  }
  return rows;
}

// The width is fixed at 3, so each row must hold 3 samples for every channel: 3 for grey or
// palette, 6 for grey and alpha, 9 for RGB, 12 for RGB and alpha. The height is the number of
// rows, read before the samples are moved away.
PngPicture Picture(int colourType, int depth, std::vector<std::vector<uint16_t>> samples) {
  PngPicture picture;
  picture.Width = 3;
  picture.Height = static_cast<int32_t>(samples.size());
  picture.ColourType = colourType;
  picture.BitDepth = depth;
  picture.Samples = std::move(samples);
  return picture;
}

// The alpha list may be shorter than the palette; entries past its end are opaque. So {255, 0} for
// six colours makes entry 1 alone transparent.
PngPicture WithPalette(PngPicture picture, std::vector<uint32_t> palette,
                       std::vector<uint8_t> alpha = {}) {
  picture.Palette = std::move(palette);
  picture.PaletteAlpha = std::move(alpha);
  return picture;
}

// The colour is given at the picture's own depth: full green is 255 in an 8-bit file and 0xFFFF in
// a 16-bit one. The grey case puts its value in the first element and leaves the others 0.
PngPicture WithTransparent(PngPicture picture, std::array<uint16_t, 3> colour) {
  picture.TransparentColour = colour;
  return picture;
}

TEST_F(Pngs, EveryColourTypeAndDepthDecodesPlainAndInterlaced) {
  struct Case {
    const char* name;
    PngPicture picture;
    std::vector<uint32_t> expected;  // 0x00RRGGBB, top row first; 0 also for transparent
  };
  const std::vector<std::vector<uint16_t>> rgb = {{255, 0, 0, 0, 255, 0, 0, 0, 255},
                                                  {255, 255, 255, 0, 0, 0, 128, 128, 128}};
  // Only the green pixel has alpha 0 and must come out as 0. The blue one with alpha 1 and the
  // grey one with alpha 200 keep their full colour, which shows that partial alpha neither blends
  // nor darkens.
  const std::vector<std::vector<uint16_t>> rgba = {
      {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 1}, {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 200}};
  const std::vector<uint32_t> kImage = {0xFF0000, 0x00FF00, 0x0000FF, kWhite, 0, 0x808080};
  const std::vector<uint32_t> kImageWithoutGreen = {0xFF0000, 0, 0x0000FF, kWhite, 0, 0x808080};
  // Shallow grey samples are stretched to the full range: 2 of 3 gives 170 (0xAA), and 8 of 15
  // gives 136 (0x88). In the 16-bit alpha case 0x0080 is 128 / 257, just under half a step, so
  // that pixel turns 0.
  const Case cases[] = {
      {"grey, 1 bit", Picture(PNG_COLOR_TYPE_GRAY, 1, {{1, 0, 1}, {0, 1, 1}}),
       {kWhite, 0, kWhite, 0, kWhite, kWhite}},
      {"grey, 2 bits", Picture(PNG_COLOR_TYPE_GRAY, 2, {{3, 2, 1}, {0, 3, 0}}),
       {kWhite, 0xAAAAAA, 0x555555, 0, kWhite, 0}},
      {"grey, 4 bits", Picture(PNG_COLOR_TYPE_GRAY, 4, {{15, 8, 1}, {0, 0, 0}}),
       {kWhite, 0x888888, 0x111111, 0, 0, 0}},
      {"grey, 8 bits", Picture(PNG_COLOR_TYPE_GRAY, 8, {{255, 128, 1}, {0, 2, 3}}),
       {kWhite, 0x808080, 0x010101, 0, 0x020202, 0x030303}},
      // 0x00FF is 0.99 of an 8-bit step: rounded, it stays ground; 0x8080 and 0x7F7F are 128
      // and 127 steps exactly, 1 rounds to open space.
      {"grey, 16 bits, rounded to 8", Picture(PNG_COLOR_TYPE_GRAY, 16,
                                             {{0xFFFF, 0x00FF, 0}, {0x8080, 1, 0x7F7F}}),
       {kWhite, 0x010101, 0, 0x808080, 0, 0x7F7F7F}},
      {"grey with a transparent grey",
       WithTransparent(Picture(PNG_COLOR_TYPE_GRAY, 8, {{255, 128, 1}, {128, 2, 3}}), {128, 0, 0}),
       {kWhite, 0, 0x010101, 0, 0x020202, 0x030303}},
      {"grey and alpha, 8 bits",
       Picture(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{255, 255, 128, 0, 1, 1}, {0, 255, 7, 255, 9, 128}}),
       {kWhite, 0, 0x010101, 0, 0x070707, 0x090909}},
      // An alpha that rounds to 0 in 8 bits is as transparent as 0.
      {"grey and alpha, 16 bits",
       Picture(PNG_COLOR_TYPE_GRAY_ALPHA, 16,
               {{0xFFFF, 0xFFFF, 0x8080, 0, 0x0707, 0x0080}, {0, 0xFFFF, 0x0707, 0xFFFF, 0x0909, 0x8000}}),
       {kWhite, 0, 0, 0, 0x070707, 0x090909}},
      {"RGB, 8 bits", Picture(PNG_COLOR_TYPE_RGB, 8, rgb), kImage},
      {"RGB, 16 bits", Picture(PNG_COLOR_TYPE_RGB, 16, Wide(rgb)), kImage},
      {"RGB with a transparent colour",
       WithTransparent(Picture(PNG_COLOR_TYPE_RGB, 8, rgb), {0, 255, 0}), kImageWithoutGreen},
      {"RGB, 16 bits, with a transparent colour",
       WithTransparent(Picture(PNG_COLOR_TYPE_RGB, 16, Wide(rgb)), {0, 0xFFFF, 0}),
       kImageWithoutGreen},
      {"RGB and alpha, 8 bits", Picture(PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba), kImageWithoutGreen},
      {"RGB and alpha, 16 bits", Picture(PNG_COLOR_TYPE_RGB_ALPHA, 16, Wide(rgba)),
       kImageWithoutGreen},
      {"palette, 1 bit", WithPalette(Picture(PNG_COLOR_TYPE_PALETTE, 1, {{1, 0, 1}, {0, 0, 1}}),
                                     {0x000000, 0xFF8000}),
       {0xFF8000, 0, 0xFF8000, 0, 0, 0xFF8000}},
      {"palette, 2 bits", WithPalette(Picture(PNG_COLOR_TYPE_PALETTE, 2, {{3, 2, 1}, {0, 1, 2}}),
                                      {0, 0x102030, 0x405060, 0x708090}),
       {0x708090, 0x405060, 0x102030, 0, 0x102030, 0x405060}},
      {"palette, 4 bits", WithPalette(Picture(PNG_COLOR_TYPE_PALETTE, 4, {{15, 0, 7}, {7, 15, 0}}),
                                      std::vector<uint32_t>(16, 0x0000FF)),
       {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF}},
      {"palette, 8 bits, one entry transparent",
       WithPalette(Picture(PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}, {3, 4, 5}}),
                   {0xFF0000, 0x00FF00, 0x0000FF, kWhite, 0, 0x808080}, {255, 0}),
       kImageWithoutGreen},
  };
  for (const Case& c : cases) {
    // Interlacing changes only the order of the pixels in the file, so both forms share one
    // expected result. At 3 x 2 some of the seven passes hold no pixels at all, a case the decoder
    // must also get through.
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : ""));
      PngPicture picture = c.picture;
      picture.Interlaced = interlaced;
      EXPECT_EQ(Pixels(Write("picture.png", EncodePng(picture))), c.expected);
    }
  }
}

// 40 x 40 pixels of noise, which deflate cannot shrink much, so that cutting the file in half
// cuts its pixels.
PngPicture Noise() {
  PngPicture picture;
  picture.Width = picture.Height = 40;
  picture.ColourType = PNG_COLOR_TYPE_RGB;
  uint32_t state = 12345;
  for (int32_t y = 0; y < 40; ++y) {
    picture.Samples.emplace_back();
    for (int32_t i = 0; i < 40 * 3; ++i) {
      // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same noise on every
      // run. The sample is the top byte, since the low bits of such a generator repeat after short
      // periods.
      state = state * 1664525u + 1013904223u;
      picture.Samples.back().push_back(static_cast<uint16_t>(state >> 24));
    }
  }
  return picture;
}

// The header chunk's 13 bytes: width, height (big-endian), depth, colour type, compression,
// filter, interlace.
std::vector<uint8_t> Header(uint32_t width, uint32_t height) {
  std::vector<uint8_t> data;
  for (const uint32_t value : {width, height}) {
    // Highest byte first: 40000 is 0x9C40 and becomes 0, 0, 0x9C, 0x40.
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(value >> shift));
  }
  data.insert(data.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
  return data;
}

TEST_F(Pngs, DamagedFilesAreRefusedInWords) {
  const std::vector<uint8_t> good = EncodePng(Noise());
  auto badChecksum = good;
  // An exclusive or with a nonzero value changes the byte whatever it was.
  badChecksum[good.size() / 2] ^= 0x55;  // inside the pixel data, whose checksum now fails
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string reason;
  };
  // The texts after "cannot be decoded: " are the decoding libraries' own words, so a library that
  // words them differently fails these cases. The row case claims 80 rows where the data holds 40.
  const Case cases[] = {
      {"cut in its pixels", {good.begin(), good.begin() + good.size() / 2},
       "ends before its last row of pixels"},
      {"claiming more rows than it holds", WithChunkData(good, "IHDR", Header(40, 80)),
       "cannot be decoded: Not enough image data"},
      {"claiming no pixels", WithChunkData(good, "IHDR", Header(0, 40)),
       "cannot be decoded: Invalid IHDR data (Image width is zero in IHDR)"},
      {"damaged pixel data", badChecksum, "cannot be decoded: IDAT: incorrect data check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Refusal also checks that the error is an invalid argument and begins with the path, then
    // returns the words after it.
    EXPECT_EQ(Refusal(Write("bad.png", c.file)), c.reason);
  }
  // What the file's first bytes show is refused before the decoder sees it, as for a bitmap.
  EXPECT_EQ(Failure(Write("bad.png", {good.begin(), good.begin() + 20})),
            "62: Input past end of file: {file} ends within its header");
  // This error carries its own number, so the test uses Failure, which returns the number with the
  // words; Refusal would insist on an invalid argument.
  EXPECT_EQ(Failure(Write("bad.png", WithChunkData(good, "IHDR", Header(40000, 40)))),
            "6: Overflow: {file} is 40000 x 40 pixels; a side is at most 32767");
}

TEST_F(Pngs, AStopAskedForGivesTheLoadUp) {
  const std::string path = Write("noise.png", EncodePng(Noise()));
  // Loading once before the stop shows that the file itself is good, 40 * 40 = 1600 pixels, so the
  // later abort can come only from the request. The order matters: the fixture has no way to
  // withdraw a stop.
  EXPECT_EQ(Pixels(path).size(), 1600u);
  RequestStop();
  EXPECT_EQ(StatusOf([&] { Load(path); }), status::kAborted);
}

}  // namespace
