// Saved files: new files in a folder of the player's, each complete under its name or not
// there at all, and never written over another file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Where a saved file's bytes go, in order. A failed write is error 75 naming the file.
class FileWriter {
 public:
  FileWriter(int fd, const std::string& path) : fd_(fd), path_(path) {}
  void Write(const void* bytes, size_t count);

 private:
  int fd_;
  const std::string& path_;
};

// Saves a new file in folder, which is made (with its parents) when missing. Its name is stem
// followed by extension, or by "-2", "-3" and so on before the extension when that name is
// taken: no file is ever replaced. write's bytes go to a hidden temporary file in the same
// folder, are flushed to the disk and only then take their name, so that no half-written file
// is ever left under it; on any failure the temporary file is removed. Returns the new file's
// path. Error 75 naming the folder or the file and why (a folder that is a file, no
// permission, a full disk); what write throws passes through.
std::string SaveNewFile(const std::string& folder, const std::string& stem,
                        const std::string& extension,
                        const std::function<void(FileWriter&)>& write);

// A small file's whole text: error 53 when it does not exist, 75 when it is no regular file (a
// FIFO is never waited on), cannot be read or is longer than maxBytes.
std::string ReadSmallFile(const std::string& path, size_t maxBytes);

// Replaces the file at path with text, or makes it (and its folder) when missing, atomically:
// the text goes to a hidden temporary file beside it, is flushed to the disk and is then renamed
// over it, so that the file is at every moment either its old self or the new one. The file
// keeps its permissions. Error 75 naming the file and why; a path that is a link or anything but
// a regular file is refused, and stays as it is.
void ReplaceFile(const std::string& path, const std::string& text);

}  // namespace platform
