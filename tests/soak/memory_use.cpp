// The live heap from the allocator in use, the resident set from /proc/self/status.
#include "memory_use.h"

#include <fstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKARROW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SKARROW_ASAN 1
#endif

#ifdef SKARROW_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace skarrow::testing {

size_t LiveHeapBytes() {
#ifdef SKARROW_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  // Large blocks are mapped on their own and counted apart from the arena's.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

ResidentSet ReadResidentSet() {
  ResidentSet set;
  std::ifstream status("/proc/self/status");
  std::string name;
  int64_t kb = 0;
  std::string unit;
  while (status >> name) {
    if (name == "VmRSS:" || name == "VmHWM:") {
      status >> kb >> unit;
      (name == "VmRSS:" ? set.CurrentKb : set.PeakKb) = kb;
    }
  }
  return set;
}

}  // namespace skarrow::testing
