// Encodes and writes 24-bit bottom-up bitmaps with a BITMAPFILEHEADER and a BITMAPINFOHEADER.
#include "terrain/bitmap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace terrain {
namespace {

constexpr int32_t kPixelsPerMetre = 2835;  // 72 dots per inch

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::vector<uint8_t> EncodeBitmap(const Image& image) {
  const int stride = BitmapRowStride(image.width);
  const auto pixelBytes = static_cast<uint32_t>(stride) * static_cast<uint32_t>(image.height);
  std::vector<uint8_t> out;
  out.reserve(kBitmapHeaderBytes + pixelBytes);

  out.push_back('B');
  out.push_back('M');
  Put32(out, kBitmapHeaderBytes + pixelBytes);  // file size
  Put32(out, 0);                                // two reserved words
  Put32(out, kBitmapHeaderBytes);               // offset of the pixels

  Put32(out, 40);  // info header size
  Put32(out, static_cast<uint32_t>(image.width));
  Put32(out, static_cast<uint32_t>(image.height));  // positive: rows stored bottom-up
  Put16(out, 1);                                    // planes
  Put16(out, 24);                                   // bits a pixel
  Put32(out, 0);                                    // no compression
  Put32(out, pixelBytes);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, 0);  // colours used: none, no palette
  Put32(out, 0);  // important colours: all

  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb& p = image.At(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
    out.resize(out.size() + static_cast<size_t>(stride - image.width * 3), 0);
  }
  return out;
}

void WriteBitmap(const Image& image, const std::string& path) {
  const std::vector<uint8_t> bytes = EncodeBitmap(image);
  const std::string temporary = path + ".part";
  // Made afresh and exclusively: a file left by an earlier run is removed (a link itself, not
  // its target), and anything that appears at the name meanwhile fails the creation instead
  // of being written through.
  std::remove(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int reason = errno;
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot create " + temporary + ": " + std::strerror(reason));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot rename " + temporary + " to " + path + ": " +
                             std::strerror(errno));
  }
}

}  // namespace terrain
