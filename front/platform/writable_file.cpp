// Written files: created or emptied on the disk without following a link or waiting in the open,
// or made in memory; appended to whole and cut back.
#include "platform/writable_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace platform {

std::optional<WritableFile> WritableFile::Create(const std::string& path, FileFault& fault) {
  using Kind = FileFault::Kind;
  // Not following a link and not waiting in the open: what lies at the path is checked first.
  detail::Descriptor fd(::open(path.c_str(),
                               O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                               0644));
  if (fd.Get() < 0) {
    // A folder, or a FIFO that no one reads, is refused by the open itself.
    if (errno == ELOOP) {
      fault = {Kind::Link, "it is a symbolic link, which is not followed"};
    } else if (errno == EISDIR || errno == ENXIO) {
      fault = {Kind::NotRegular, "it is not a regular file"};
    } else {
      fault = {Kind::System, std::strerror(errno)};
    }
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    fault = {Kind::System, std::strerror(errno)};
    return std::nullopt;
  }
  // Emptied only once it is known to be a regular file.
  if (!S_ISREG(info.st_mode)) {
    fault = {Kind::NotRegular, "it is not a regular file"};
    return std::nullopt;
  }
  if (::ftruncate(fd.Get(), 0) != 0) {
    fault = {Kind::System, std::strerror(errno)};
    return std::nullopt;
  }
  return WritableFile(std::move(fd), path);
}

std::optional<WritableFile> WritableFile::InMemory(const std::string& name, FileFault& fault) {
  detail::Descriptor fd(::memfd_create(name.c_str(), MFD_CLOEXEC));
  if (fd.Get() < 0) {
    fault = {FileFault::Kind::System, std::strerror(errno)};
    return std::nullopt;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd.Get());
  return WritableFile(std::move(fd), path);
}

bool WritableFile::Write(std::span<const uint8_t> bytes, std::string& why) {
  if (detail::WriteFully(fd_.Get(), bytes.data(), bytes.size())) return true;
  why = std::strerror(errno);
  return false;
}

bool WritableFile::CutTo(uint64_t length) {
  return ::ftruncate(fd_.Get(), static_cast<off_t>(length)) == 0;
}

}  // namespace platform
