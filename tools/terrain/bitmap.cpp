// Encodes and writes 24-bit bottom-up bitmaps with a BITMAPFILEHEADER and a BITMAPINFOHEADER.
#include "terrain/bitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Throws unless path names nothing or a regular file: the rename would otherwise put the
// bitmap in place of a link, a FIFO or a device node (as root, even one of /dev).
void CheckReplaceable(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return;
    throw std::runtime_error("cannot examine " + path + ": " + std::strerror(errno));
  }
  if (S_ISLNK(status.st_mode))
    throw std::runtime_error("will not replace " + path + ": it is a symbolic link");
  if (!S_ISREG(status.st_mode))
    throw std::runtime_error("will not replace " + path + ": it is not a regular file");
}

// Writes all of bytes; false with errno set when a write fails (past the file-size limit too,
// where SIGXFSZ is ignored).
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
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
  CheckReplaceable(path);
  const std::vector<uint8_t> bytes = EncodeBitmap(image);
  const std::string temporary = path + ".part";
  // Made afresh and exclusively: a file left by an earlier run is removed (a link itself, not
  // its target), and anything that appears at the name meanwhile fails the creation instead
  // of being written through.
  std::remove(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + temporary + ": " + std::strerror(errno));
  int reason = WriteAll(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && reason == 0) reason = errno;
  if (reason != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(reason));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = errno;
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot rename " + temporary + " to " + path + ": " +
                             std::strerror(reason));
  }
}

}  // namespace terrain
