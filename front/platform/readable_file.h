// A file open for reading, as the program's file formats read it: by offset, never waiting.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

namespace detail {

// Owns a file descriptor (or -1 for none) and closes it when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failing close is seen: close's own result.
  int Close();

 private:
  int fd_;
};

}  // namespace detail

// A regular file open for reading. Anything else (a folder, a FIFO, a device, a socket) is
// refused before it is opened, and the open itself never waits, so that no file can hang the
// program: error 53 when the path does not exist, 75 when it is no regular file or cannot be
// opened. Every description names the path. Reads at an offset change no state of its own, so
// that threads may read one file side by side.
class ReadableFile {
 public:
  explicit ReadableFile(const std::string& path);

  const std::string& Path() const { return path_; }
  // The size when the file was opened.
  uint64_t Size() const { return size_; }
  // Reads up to count bytes from offset; fewer only at the end of the file. Error 75 on a
  // failed read.
  size_t ReadAt(uint64_t offset, void* bytes, size_t count);

 private:
  std::string path_;
  detail::Descriptor fd_{-1};
  uint64_t size_ = 0;
};

}  // namespace platform
