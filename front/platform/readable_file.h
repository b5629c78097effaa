// Files read from the disk without waiting on what is not a regular file: a file open for
// reading by offset, as the program's file formats read it, and a file read whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Why a file was not read or written, for the caller to say: the kind of fault, which a caller
// may word its own way, and the words for it.
struct FileFault {
  enum class Kind {
    System,      // the system refused: the words are its reason ("No such file or directory")
    Link,        // a symbolic link where a file is written, which is not followed
    NotRegular,  // a folder, FIFO, device or socket where a regular file was wanted
    TooLarge,    // more bytes than the caller takes
    ReadFailed,  // a read failed or the file ended before its size
  };
  Kind What = Kind::System;
  std::string Words;
  uint64_t Size = 0;  // the file's size, for TooLarge
};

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

// The whole of the regular file at path, opened as ReadableFile opens it (never waiting), when
// it has at most maxBytes bytes. Nullopt when it cannot be had, with fault saying why: the
// system's reason (a missing file, no permission, no memory for its bytes), "it is not a regular
// file", "it has N bytes, more than M" or "it cannot be read whole".
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, uint64_t maxBytes,
                                                  FileFault& fault);

}  // namespace platform
