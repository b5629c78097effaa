// Decoding bitmaps the way the game's platform does (SDL_LoadBMP, then 32-bit blue, green, red,
// spare), for comparing them with the pictures the generator meant to write.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "terrain/image.h"

namespace terrain::testing {

// The decoded picture, or nothing when SDL refuses the bytes.
inline std::optional<Image> DecodeWithSdl(const std::vector<uint8_t>& bytes) {
  SDL_Surface* loaded =
      SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (loaded == nullptr) return std::nullopt;
  // ARGB8888 lies in memory as blue, green, red, spare on a little-endian machine.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return std::nullopt;
  Image image(converted->w, converted->h, Rgb{});
  const auto* base = static_cast<const uint8_t*>(converted->pixels);
  for (int y = 0; y < converted->h; ++y) {
    const uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * converted->pitch;
    for (int x = 0; x < converted->w; ++x)
      image.At(x, y) = {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
  }
  SDL_FreeSurface(converted);
  return image;
}

// Empty when the pictures agree, else where and how they first differ.
inline std::string FirstDifference(const Image& expected, const Image& actual) {
  std::ostringstream out;
  if (expected.width != actual.width || expected.height != actual.height) {
    out << "size " << actual.width << " x " << actual.height << ", expected " << expected.width
        << " x " << expected.height;
    return out.str();
  }
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const Rgb e = expected.At(x, y);
      const Rgb a = actual.At(x, y);
      if (e == a) continue;
      out << "pixel (" << x << ", " << y << ") is rgb(" << +a.r << ", " << +a.g << ", " << +a.b
          << "), expected rgb(" << +e.r << ", " << +e.g << ", " << +e.b << ")";
      return out.str();
    }
  }
  return {};
}

}  // namespace terrain::testing
