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

}  // namespace platform
