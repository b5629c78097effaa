// Bit-field pixels: 16-bit and 32-bit bitmap pixels whose red, green and blue each lie in a run
// of bits of their own, given by a mask; each channel is scaled to 8 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictures::detail {

struct ChannelMasks {
  uint32_t Red = 0;
  uint32_t Green = 0;
  uint32_t Blue = 0;
};

// Why masks cannot describe a pixel of bitsPerPixel bits, in words ("its red bit field ..."), or
// nothing when they can: each mask one run of at least one bit, inside the pixel's bits, and no
// two of them sharing a bit.
std::optional<std::string> CheckChannelMasks(const ChannelMasks& masks, uint16_t bitsPerPixel);

// Decodes rows of bit-field pixels into 32-bit words (bytes blue, green, red, spare = 0). Each
// channel's value v of width w becomes round(v x 255 / (2^w - 1)). Made once a file, then used
// from any number of threads: it holds only tables that no decode changes.
class BitFieldDecoder {
 public:
  // masks must have passed CheckChannelMasks for bitsPerPixel, which is 16 or 32.
  BitFieldDecoder(const ChannelMasks& masks, uint16_t bitsPerPixel);

  // width pixels of one file row into one row of words.
  void DecodeRow(const uint8_t* row, uint32_t* out, int32_t width) const;

 private:
  struct Channel {
    uint32_t Shift = 0;
    uint32_t Max = 0;            // 2^width - 1
    std::vector<uint8_t> Scale;  // the 8-bit value of every channel value, for widths up to 16
    uint8_t Of(uint32_t pixel) const;
  };
  static Channel MakeChannel(uint32_t mask);

  uint16_t bitsPerPixel_;
  Channel red_, green_, blue_;
  // 16-bit pixels: the finished word of every pixel value.
  std::vector<uint32_t> words16_;
};

}  // namespace pictures::detail
