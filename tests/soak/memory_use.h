// The process's memory: the live heap, which a leak or a container that grows for ever makes
// grow, and the resident set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skarrow::testing {

// Bytes the program holds allocated now: the sanitizer allocator's own count under
// AddressSanitizer (its quarantine keeps freed blocks resident), malloc's in-use bytes (arena and
// mapped blocks) otherwise.
size_t LiveHeapBytes();

struct ResidentSet {
  int64_t CurrentKb = -1;  // VmRSS
  int64_t PeakKb = -1;     // VmHWM
};
ResidentSet ReadResidentSet();

}  // namespace skarrow::testing
