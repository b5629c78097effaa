// The shared-library file check: the system loader maps a library's segments straight from the
// file and trusts its header, so a cut-short file faults inside the loader (SIGBUS) and a
// library for another processor comes back as a misleading "No such file or directory". The
// header and the segment table are read and checked here first.
#include "platform/library_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace platform::detail {

namespace {

// The ELF header of this program itself, placed by the linker: the library must be built for
// the same class, byte order and processor.
extern "C" const ElfW(Ehdr) __ehdr_start;

std::string MachineName(uint16_t machine) {
  switch (machine) {
    case EM_X86_64: return "x86-64";
    case EM_386: return "i386";
    case EM_AARCH64: return "AArch64";
    case EM_ARM: return "ARM";
    case EM_RISCV: return "RISC-V";
    case EM_PPC64: return "POWER";
    case EM_S390: return "IBM Z";
    default: return "processor number " + std::to_string(machine);
  }
}

// Reads exactly size bytes at offset; false when the file ends before or a read fails.
bool ReadAt(int fd, void* into, size_t size, uint64_t offset) {
  return ReadFullyAt(fd, into, size, offset) == static_cast<int64_t>(size);
}

std::string HeaderProblem(const ElfW(Ehdr) & header) {
  const ElfW(Ehdr)& own = __ehdr_start;
  if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS]) {
    return header.e_ident[EI_CLASS] == ELFCLASS32 ? "a 32-bit library; this program is 64-bit"
                                                  : "a library of another word size";
  }
  if (header.e_ident[EI_DATA] != own.e_ident[EI_DATA]) {
    return "a library of the other byte order";
  }
  switch (header.e_type) {
    case ET_DYN: break;
    case ET_EXEC: return "a program, not a shared library";
    case ET_REL: return "an object file, not a shared library";
    case ET_CORE: return "a core dump, not a shared library";
    default: return "not a shared library";
  }
  if (header.e_machine != own.e_machine) {
    return "built for " + MachineName(header.e_machine) + ", not for this " +
           MachineName(own.e_machine) + " machine";
  }
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0) {
    return "a damaged ELF header (no usable segment table)";
  }
  return {};
}

std::string SegmentProblem(int fd, const ElfW(Ehdr) & header, uint64_t fileSize) {
  const uint64_t tableEnd =
      uint64_t{header.e_phoff} + uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (header.e_phoff > fileSize || tableEnd > fileSize) {
    return "cut short: its segment table ends at byte " + std::to_string(tableEnd) +
           ", the file has " + std::to_string(fileSize);
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
    return "cut short while its segment table was read";
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_LOAD) continue;
    const uint64_t end = uint64_t{segment.p_offset} + segment.p_filesz;
    if (segment.p_offset > fileSize || end > fileSize || end < segment.p_offset) {
      return "cut short: a loadable segment ends at byte " + std::to_string(end) +
             ", the file has " + std::to_string(fileSize);
    }
  }
  return {};
}

}  // namespace

std::string SharedLibraryProblem(const std::string& path) {
  // Never blocks, even on a pipe put in the library's place.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return {};  // the loader reports a missing or unreadable file itself
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0)
    return std::string("cannot be examined: ") + std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  const auto fileSize = static_cast<uint64_t>(info.st_size);

  ElfW(Ehdr) header{};
  const size_t present = fileSize < sizeof header ? static_cast<size_t>(fileSize) : sizeof header;
  if (!ReadAt(file.Get(), &header, present, 0)) return "cannot be read";
  if (present < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return "not an ELF file";
  }
  if (present < sizeof header) {
    return "cut short: " + std::to_string(fileSize) + " bytes, less than an ELF header";
  }
  if (std::string problem = HeaderProblem(header); !problem.empty()) return problem;
  return SegmentProblem(file.Get(), header, fileSize);
}

}  // namespace platform::detail
