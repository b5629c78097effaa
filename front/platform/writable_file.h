// A file written from its start in whole buffers, only ever lengthened or cut back: a regular
// file on the disk, or one in memory only that anything opening a file by path can read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/readable_file.h"

namespace platform {

class WritableFile {
 public:
  // Creates the file at path, or empties the regular file there. A symbolic link in its place is
  // refused, not followed, and so is a folder, a FIFO, a device or a socket; the open never
  // waits. Nullopt when the file cannot be had, with fault saying why.
  static std::optional<WritableFile> Create(const std::string& path, FileFault& fault);
  // An empty file in memory only, called name in the system's listings, gone with this object.
  // Nullopt and the system's reason in fault when the system has none to give.
  static std::optional<WritableFile> InMemory(const std::string& name, FileFault& fault);

  // The path that opens the file: the one it was created at, or, for a file in memory, one that
  // reaches it from this process for as long as this object lives.
  const std::string& Path() const { return path_; }
  // Appends all of bytes, going on after a partial write or a signal. False, with the system's
  // reason in why, when the system refuses the rest (a full disk, a file-size limit): what was
  // written of bytes before may stay in the file.
  bool Write(std::span<const uint8_t> bytes, std::string& why);
  // Cuts the file back to its first length bytes; false when the system refuses.
  bool CutTo(uint64_t length);

 private:
  WritableFile(detail::Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  detail::Descriptor fd_;
  std::string path_;
};

}  // namespace platform
