// The replay's file on disk: opened once, written through a buffer in whole chunks, and the
// terrain packed into it or unpacked from it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/writable_file.h"

namespace skarrow::replay {

// Appends chunks to a replay file. Each Flush hands the buffered chunks to the system in one
// write, so a crash loses only what was not yet flushed and never leaves half a chunk. When a
// write fails (a full disk, a file-size limit) the file is cut back to its last whole chunk,
// Failed reports why once, and everything after is dropped: the game plays on.
class ReplayWriter {
 public:
  using Report = std::function<void(const std::string& line)>;

  // Creates or empties path for writing; refuses a link, a pipe, a device or a folder in its
  // place. Null and the reason in words when it cannot.
  static std::unique_ptr<ReplayWriter> Open(const std::string& path, Report failed,
                                            std::string& why);
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  void Append(std::span<const uint8_t> bytes);
  void Flush();
  bool Stopped() const { return !file_; }
  const std::string& Path() const { return path_; }

 private:
  ReplayWriter(platform::WritableFile file, Report failed);
  void Stop(const std::string& why);

  std::optional<platform::WritableFile> file_;  // none once stopped
  std::string path_;
  Report failed_;
  std::vector<uint8_t> buffer_;
  uint64_t written_ = 0;  // bytes of whole chunks in the file
};

// The terrain file at path deflated, or nullopt when it cannot be read or its compressed form
// would pass limit bytes.
std::optional<std::vector<uint8_t>> PackTerrain(const std::string& path, uint64_t limit,
                                                uint64_t& fileBytes);

// Inflates an embedded terrain into a file in memory, which the terrain loader opens by its
// path while it lives; nullopt with the reason in why when the data is damaged or does not
// have the declared size.
std::optional<platform::WritableFile> UnpackTerrain(std::span<const uint8_t> compressed,
                                                    uint64_t fileBytes, std::string& why);

}  // namespace skarrow::replay
