// File services shared by the host and the display.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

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

// Reads up to count bytes from offset, going on after short and interrupted reads: the number
// read, fewer only where the file ends, or -1 with errno set when a read fails.
int64_t ReadFullyAt(int fd, void* bytes, size_t count, uint64_t offset);

// A regular file open for reading. Anything else (a folder, a FIFO, a device, a socket) is
// refused before it is opened, and the open itself never waits, so that no file can hang the
// program: error 53 when the path does not exist, 75 when it is no regular file or cannot be
// opened. Every description names the path.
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
  Descriptor fd_{-1};
  uint64_t size_ = 0;
};

// The file's raw bytes, or only its first maxBytes (fewer when the file is shorter); errors as
// ReadableFile's.
std::vector<uint8_t> ReadWholeFile(const std::string& path,
                                   size_t maxBytes = std::numeric_limits<size_t>::max());

// The text as one line: each control character (a line feed in a file's name, a terminal's
// escape sequence) written as \n, \r, \t or \xHH; every other byte as it is.
std::string OneLine(std::string_view text);

// Writes text as OneLine has it, followed by "\r\n", emptying the file first unless append.
// Only a regular file or the null device is written. Error 75 on failure, described as
// "Path/File access error: PATH (why)".
void WriteLine(const std::string& path, const std::string& text, bool append);

// True when a write to `written` (where a link is not followed) would reach the existing file
// `other` (links followed): one file under two names, or under one.
bool SameFile(const std::string& written, const std::string& other);

// The names in a folder, without "." and ".."; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace platform::detail
