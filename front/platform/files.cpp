// Files as raw bytes through the system calls, so that every failure has its own number.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core.h"

namespace platform::detail {

namespace {

[[noreturn]] void FailAccess(const std::string& path, const char* operation, int errorNumber) {
  Fail(error::kPathAccess, operation,
       "Path/File access error: " + path + " (" + std::strerror(errorNumber) + ")");
}

[[noreturn]] void FailRefused(const std::string& path, const char* operation, const char* why) {
  Fail(error::kPathAccess, operation, "Path/File access error: " + path + " (" + why + ")");
}

[[noreturn]] void FailRead(const std::string& path, const char* operation, int errorNumber) {
  if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
    Fail(error::kFileNotFound, operation, "File not found: " + path);
  }
  FailAccess(path, operation, errorNumber);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  int Close() { const int result = ::close(fd_); fd_ = -1; return result; }

 private:
  int fd_;
};

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path, const char* operation,
                                   size_t maxBytes) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) FailRead(path, operation, errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) FailAccess(path, operation, errno);
  if (!S_ISREG(info.st_mode)) FailAccess(path, operation, EISDIR);

  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  while (bytes.size() < maxBytes) {
    const size_t wanted = std::min(sizeof chunk, maxBytes - bytes.size());
    const ssize_t count = ::read(file.Get(), chunk, wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) FailAccess(path, operation, errno);
    if (count == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  return bytes;
}

// Writes only into a regular file: a symbolic link is not followed (its target, whether it
// exists or not, is never written) and a pipe or device never blocks the open.
void WriteLine(const std::string& path, const std::string& text, bool append, const char* operation) {
  const int mode =
      O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  FileDescriptor file(::open(path.c_str(), mode, 0644));
  if (file.Get() < 0) {
    if (errno == ELOOP) FailRefused(path, operation, "a symbolic link, which is not followed");
    if (errno == ENXIO || errno == EISDIR) FailRefused(path, operation, "not a regular file");
    // A missing folder is an access error here: the file itself is about to be made.
    FailAccess(path, operation, errno);
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) FailAccess(path, operation, errno);
  if (!S_ISREG(info.st_mode)) FailRefused(path, operation, "not a regular file");
  const std::string line = text + "\r\n";
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = ::write(file.Get(), line.data() + written, line.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) FailAccess(path, operation, errno);
    written += static_cast<size_t>(count);
  }
  if (file.Close() != 0) FailAccess(path, operation, errno);
}

}  // namespace platform::detail
