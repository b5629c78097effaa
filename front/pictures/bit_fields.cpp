// Bit-field pixels: the masks' checks and the tables that scale each channel to 8 bits.
#include "pictures/bit_fields.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace pictures::detail {

namespace {

std::string Hex(uint32_t mask) {
  // Eleven characters hold "0x", eight digits and the terminating zero exactly.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", mask);
  return text;
}

// Adding max / 2 before dividing rounds to the nearest value: 16 of 31 gives (4080 + 15) / 31 =
// 132, where plain division would give 131. The product is formed in 64 bits because a wide
// channel's value times 255 overflows 32. max must not be 0.
uint8_t Scaled(uint32_t value, uint32_t max) {
  return static_cast<uint8_t>((uint64_t{value} * 255 + max / 2) / max);
}

}  // namespace

std::optional<std::string> CheckChannelMasks(const ChannelMasks& masks, uint16_t bitsPerPixel) {
  const struct {
    const char* name;
    uint32_t mask;
  } channels[] = {{"red", masks.Red}, {"green", masks.Green}, {"blue", masks.Blue}};
  // Shifting a 32-bit 1 by 32 places is undefined, so full-width pixels take the all-ones mask
  // directly; 16 bits give 0xFFFF.
  const uint32_t pixelBits = bitsPerPixel >= 32 ? ~0u : (1u << bitsPerPixel) - 1;
  for (const auto& channel : channels) {
    const std::string field = std::string("its ") + channel.name + " bit field";
    // This must come before the shift below: an empty mask has 32 trailing zeros, and shifting by
    // 32 is undefined.
    if (channel.mask == 0) return field + " is empty (mask 0)";
    if ((channel.mask & ~pixelBits) != 0) {
      return field + " " + Hex(channel.mask) + " lies beyond its " +
             std::to_string(bitsPerPixel) + " bits a pixel";
    }
    const uint32_t run = channel.mask >> std::countr_zero(channel.mask);
    // A single run moved down to bit 0 is 2^n - 1, which shares no bit with its successor: 0x07E0
    // becomes 0x3F, and 0x3F & 0x40 is 0. A gap leaves a bit over, as 5 & 6 = 4. A full 32-bit
    // mask wraps to 0 and passes.
    if ((run & (run + 1)) != 0) {
      return field + " " + Hex(channel.mask) + " is not one run of bits";
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = i + 1; j < 3; ++j) {
      if ((channels[i].mask & channels[j].mask) != 0) {
        return std::string("its ") + channels[i].name + " and " + channels[j].name +
               " bit fields overlap (" + Hex(channels[i].mask) + " and " +
               Hex(channels[j].mask) + ")";
      }
    }
  }
  return std::nullopt;
}

BitFieldDecoder::Channel BitFieldDecoder::MakeChannel(uint32_t mask) {
  Channel channel;
  channel.Shift = static_cast<uint32_t>(std::countr_zero(mask));
  channel.Max = mask >> channel.Shift;
  // A wider channel keeps Scale empty, which tells Of to calculate each value instead of looking
  // it up.
  if (channel.Max <= 0xFFFF) {
    channel.Scale.resize(size_t{channel.Max} + 1);
    for (uint32_t value = 0; value <= channel.Max; ++value) {
      channel.Scale[value] = Scaled(value, channel.Max);
    }
  }
  return channel;
}

uint8_t BitFieldDecoder::Channel::Of(uint32_t pixel) const {
  const uint32_t value = (pixel >> Shift) & Max;
  return Scale.empty() ? Scaled(value, Max) : Scale[value];
}

BitFieldDecoder::BitFieldDecoder(const ChannelMasks& masks, uint16_t bitsPerPixel)
    : bitsPerPixel_(bitsPerPixel),
      red_(MakeChannel(masks.Red)),
      green_(MakeChannel(masks.Green)),
      blue_(MakeChannel(masks.Blue)) {
  if (bitsPerPixel_ == 16) {
    words16_.resize(size_t{1} << 16);
    // The counter is wider than a pixel so that it can reach 65536 and end the loop. The channels
    // are ready by now, as members are initialised before the body runs.
    for (uint32_t pixel = 0; pixel < words16_.size(); ++pixel) {
      words16_[pixel] = uint32_t{red_.Of(pixel)} << 16 | uint32_t{green_.Of(pixel)} << 8 |
                        blue_.Of(pixel);
    }
  }
}

void BitFieldDecoder::DecodeRow(const uint8_t* row, uint32_t* out, int32_t width) const {
  if (bitsPerPixel_ == 16) {
    // The low byte comes first: E0 07 is pixel 0x07E0.
    for (int32_t x = 0; x < width; ++x, row += 2) out[x] = words16_[row[0] | row[1] << 8];
    return;
  }
  for (int32_t x = 0; x < width; ++x, row += 4) {
    uint32_t pixel;
    std::memcpy(&pixel, row, 4);  // little-endian, as the file stores it
    out[x] = uint32_t{red_.Of(pixel)} << 16 | uint32_t{green_.Of(pixel)} << 8 | blue_.Of(pixel);
  }
}

}  // namespace pictures::detail
