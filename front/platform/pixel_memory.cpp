// Pixel memory mapped straight from the system.
#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <algorithm>

#include "platform/runtime_error.h"

namespace platform {

namespace {

// Large blocks want few page faults: huge pages where the system has them.
constexpr size_t kHugePageWorth = size_t{8} << 20;

}  // namespace

std::shared_ptr<PixelMemory> PixelMemory::Allocate(size_t pixels, const std::string& what) {
  const size_t bytes = pixels * sizeof(uint32_t);
  void* block = ::mmap(nullptr, std::max<size_t>(bytes, 1), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    throw RuntimeError(error::kOutOfMemory, "Out of memory: " + what + " needs " +
                                                std::to_string(bytes >> 20) + " MiB (" +
                                                std::to_string(bytes) + " bytes)");
  }
  if (bytes >= kHugePageWorth) ::madvise(block, bytes, MADV_HUGEPAGE);  // advice only
  return std::shared_ptr<PixelMemory>(new PixelMemory(static_cast<uint32_t*>(block), pixels));
}

PixelMemory::~PixelMemory() {
  ::munmap(pixels_, std::max<size_t>(count_ * sizeof(uint32_t), 1));
}

}  // namespace platform
