// A limit on the memory left, for the tests of what the program does without enough: the
// address space a child process may grow to, which AddressSanitizer makes meaningless (header
// only).
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define SKARROW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKARROW_ADDRESS_SANITIZER 1
#endif
#endif

// Why such a test is skipped under AddressSanitizer.
#define SKARROW_NO_MEMORY_LIMIT_UNDER_ASAN                                                      \
  "AddressSanitizer reserves terabytes of address space for its shadow memory, so a limit on " \
  "the address space cannot stand for the memory left"

namespace test_support {

// The process's address space in bytes.
inline uint64_t AddressSpaceBytes() {
  std::ifstream status("/proc/self/status");
  std::string name;
  uint64_t kb = 0;
  while (status >> name) {
    if (name == "VmSize:" && status >> kb) return kb * 1024;
  }
  return 0;
}

// Lets this process's address space grow by at most `more` bytes from what it holds now: for a
// child process, so that the limit stays there.
inline void LimitMemoryTo(uint64_t more) {
  struct rlimit memory {};
  memory.rlim_cur = memory.rlim_max = static_cast<rlim_t>(AddressSpaceBytes() + more);
  ::setrlimit(RLIMIT_AS, &memory);
}

}  // namespace test_support
