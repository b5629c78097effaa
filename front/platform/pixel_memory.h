// Pixel memory: blocks of 32-bit pixels (bytes blue, green, red, spare) mapped from the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Memory mapped from the system for the pixels alone: a block is zero until its pages are first
// written, so memory that is filled at once is written only once, and large blocks ask for huge
// pages. It goes back to the system when its last owner lets it go.
class PixelMemory {
 public:
  // Error 7, naming what for and the bytes it needed, when the memory cannot be had.
  static std::shared_ptr<PixelMemory> Allocate(size_t pixels, const std::string& what);
  ~PixelMemory();
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint32_t* Data() const { return pixels_; }
  size_t Size() const { return count_; }

 private:
  PixelMemory(uint32_t* pixels, size_t count) : pixels_(pixels), count_(count) {}
  uint32_t* pixels_;
  size_t count_;
};

}  // namespace platform
