// PNG files for the tests and benchmarks, written with libpng: small pictures sample by sample
// in any colour type and depth, large ones row by row, and a chunk rewritten with its checksum.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace png_test {

struct PngPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int ColourType = 0;  // PNG_COLOR_TYPE_GRAY 0, RGB 2, PALETTE 3, GRAY_ALPHA 4, RGB_ALPHA 6
  int BitDepth = 8;
  bool Interlaced = false;
  // Row by row, the samples of each pixel in the file's order (grey; grey, alpha; red, green,
  // blue; red, green, blue, alpha; or a palette index), each within the bit depth.
  std::vector<std::vector<uint16_t>> Samples;
  std::vector<uint32_t> Palette;      // 0xRRGGBB
  std::vector<uint8_t> PaletteAlpha;  // transparency of the first palette entries
  // The colour that is transparent: grey (first value only) or red, green, blue.
  std::optional<std::array<uint16_t, 3>> TransparentColour;
};

std::vector<uint8_t> EncodePng(const PngPicture& picture);

// A non-interlaced 8-bit RGB file of width x height written row by row: row(y, bytes) fills the
// width x 3 bytes of row y, red first. level: zlib's compression level.
void WriteRgbPng(const std::string& path, int32_t width, int32_t height, int level,
                 const std::function<void(int32_t y, uint8_t* bytes)>& row);

// The file with the data of its first chunk of that type replaced, and its checksum made anew.
std::vector<uint8_t> WithChunkData(const std::vector<uint8_t>& png, const char type[4],
                                   const std::vector<uint8_t>& data);

}  // namespace png_test
