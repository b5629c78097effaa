// Files as raw bytes through the system calls, so that every failure has its own number or
// words: regular files opened and read, lines written, names compared, listed and removed.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

#include "platform/core.h"
#include "platform/file_names.h"

namespace platform {

namespace {

[[noreturn]] void FailRefused(const std::string& path, const char* why) {
  throw RuntimeError(error::kPathAccess, "Path/File access error: " + path + " (" + why + ")");
}

[[noreturn]] void FailAccess(const std::string& path, int errorNumber) {
  FailRefused(path, std::strerror(errorNumber));
}

[[noreturn]] void FailToRead(const std::string& path, const std::string& why) {
  throw RuntimeError(error::kPathAccess, "Path/File access error: " + path + " " + why);
}

[[noreturn]] void FailToOpen(const std::string& path, int errorNumber) {
  if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
    throw RuntimeError(error::kFileNotFound, "File not found: " + path);
  }
  FailToRead(path, std::string("cannot be opened (") + std::strerror(errorNumber) + ")");
}

// What a file that is not a regular one is, in words.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

[[noreturn]] void FailNotRegular(const std::string& path, mode_t mode) {
  FailToRead(path, std::string("is ") + KindOf(mode) + ", not a regular file");
}

// Linux's null device, character device 1:3, under whatever name.
bool IsNullDevice(const struct stat& info) {
  return S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3);
}

// A regular file opened for reading, or the step that stopped it.
struct Opening {
  enum class Fault { None, CannotOpen, CannotStat, NotRegular };
  Fault Failed = Fault::None;
  int Error = 0;  // the failed step's errno
  struct stat Info {};
  detail::Descriptor File{-1};
};

// Opens path only when it is a regular file: what is there is looked at first, so that nothing
// else is ever opened, and the open does not wait, since a FIFO may take the file's place
// between the two.
Opening OpenRegular(const std::string& path) {
  Opening opening;
  auto stop = [&opening](Opening::Fault fault, int errorNumber) -> Opening {
    opening.Failed = fault;
    opening.Error = errorNumber;
    return std::move(opening);
  };
  if (::stat(path.c_str(), &opening.Info) != 0) return stop(Opening::Fault::CannotOpen, errno);
  if (!S_ISREG(opening.Info.st_mode)) return stop(Opening::Fault::NotRegular, 0);
  opening.File =
      detail::Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (opening.File.Get() < 0) return stop(Opening::Fault::CannotOpen, errno);
  if (::fstat(opening.File.Get(), &opening.Info) != 0) {
    return stop(Opening::Fault::CannotStat, errno);
  }
  if (!S_ISREG(opening.Info.st_mode)) return stop(Opening::Fault::NotRegular, 0);
  return opening;
}

}  // namespace

namespace detail {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int Descriptor::Close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result;
}

int64_t ReadFullyAt(int fd, void* bytes, size_t count, uint64_t offset) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, static_cast<uint8_t*>(bytes) + done, count - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool WriteFully(int fd, const void* bytes, size_t count) {
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t done = ::write(fd, next, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = ENOSPC;
      return false;
    }
    next += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace detail

ReadableFile::ReadableFile(const std::string& path) : path_(path) {
  Opening opening = OpenRegular(path);
  switch (opening.Failed) {
    case Opening::Fault::CannotOpen:
      FailToOpen(path, opening.Error);
    case Opening::Fault::CannotStat:
      FailToRead(path, std::string("cannot be read (") + std::strerror(opening.Error) + ")");
    case Opening::Fault::NotRegular:
      FailNotRegular(path, opening.Info.st_mode);
    case Opening::Fault::None:
      break;
  }
  fd_ = std::move(opening.File);
  size_ = static_cast<uint64_t>(opening.Info.st_size);
}

size_t ReadableFile::ReadAt(uint64_t offset, void* bytes, size_t count) {
  const int64_t got = detail::ReadFullyAt(fd_.Get(), bytes, count, offset);
  if (got < 0) FailToRead(path_, std::string("cannot be read (") + std::strerror(errno) + ")");
  return static_cast<size_t>(got);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, uint64_t maxBytes,
                                                  FileFault& fault) {
  using Kind = FileFault::Kind;
  Opening opening = OpenRegular(path);
  if (opening.Failed == Opening::Fault::NotRegular) {
    fault = {Kind::NotRegular, "it is not a regular file"};
    return std::nullopt;
  }
  if (opening.Failed != Opening::Fault::None) {
    fault = {Kind::System, std::strerror(opening.Error)};
    return std::nullopt;
  }
  const auto size = static_cast<uint64_t>(opening.Info.st_size);
  if (size > maxBytes) {
    fault = {Kind::TooLarge,
             "it has " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes),
             size};
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    fault = {Kind::System, std::strerror(ENOMEM)};
    return std::nullopt;
  }
  const int64_t got = detail::ReadFullyAt(opening.File.Get(), bytes.data(), bytes.size(), 0);
  if (got != static_cast<int64_t>(bytes.size())) {
    fault = {Kind::ReadFailed, "it cannot be read whole"};
    return std::nullopt;
  }
  return bytes;
}

namespace detail {

std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      constexpr char kDigits[] = "0123456789abcdef";
      line += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
    }
  }
  return line;
}

// Writes only into a regular file or the null device: a symbolic link is not followed (its
// target, whether it exists or not, is never written) and a pipe or device never blocks the open.
void WriteLine(const std::string& path, const std::string& text, bool append) {
  const int mode =
      O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  Descriptor file(::open(path.c_str(), mode, 0644));
  if (file.Get() < 0) {
    if (errno == ELOOP) FailRefused(path, "a symbolic link, which is not followed");
    if (errno == ENXIO || errno == EISDIR) FailRefused(path, "not a regular file");
    // A missing folder is an access error here: the file itself is about to be made.
    FailAccess(path, errno);
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) FailAccess(path, errno);
  if (!S_ISREG(info.st_mode) && !IsNullDevice(info)) FailRefused(path, "not a regular file");
  const std::string line = OneLine(text) + "\r\n";
  if (!WriteFully(file.Get(), line.data(), line.size())) FailAccess(path, errno);
  if (file.Close() != 0) FailAccess(path, errno);
}

}  // namespace detail

bool SameFile(const std::string& written, const std::string& other) {
  struct stat target {};
  struct stat file {};
  return ::lstat(written.c_str(), &target) == 0 && ::stat(other.c_str(), &file) == 0 &&
         target.st_dev == file.st_dev && target.st_ino == file.st_ino;
}

bool SamePath(const std::string& one, const std::string& other) {
  std::error_code error;
  const std::filesystem::path place = std::filesystem::weakly_canonical(one, error);
  return !error && place == std::filesystem::weakly_canonical(other, error) && !error;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace platform
