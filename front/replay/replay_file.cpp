// The replay's file: POSIX writes of whole chunks, zlib for the terrain.
#include "replay/replay_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace skarrow::replay {

namespace {

constexpr size_t kIoBlock = size_t{1} << 20;

// Writes all of bytes, going on after a partial write or a signal; false with errno set when
// the system refuses the rest.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t done = ::write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = ENOSPC;
      return false;
    }
    bytes += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

std::unique_ptr<ReplayWriter> ReplayWriter::Open(const std::string& path, Report failed,
                                                 std::string& why) {
  // Not following a link and not waiting in the open: what lies at the path is checked first.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A folder, or a pipe that no one reads, is refused by the open itself.
    why = errno == ELOOP ? "it is a symbolic link, which a recording never follows"
          : errno == EISDIR || errno == ENXIO ? "it is not a regular file"
                                              : std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
    why = S_ISREG(info.st_mode) ? std::strerror(errno) : "it is not a regular file";
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ReplayWriter>(new ReplayWriter(fd, path, std::move(failed)));
}

ReplayWriter::ReplayWriter(int fd, std::string path, Report failed)
    : fd_(fd), path_(std::move(path)), failed_(std::move(failed)) {}

ReplayWriter::~ReplayWriter() {
  Flush();
  if (fd_ >= 0) ::close(fd_);
}

void ReplayWriter::Append(std::span<const uint8_t> bytes) {
  if (Stopped()) return;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void ReplayWriter::Flush() {
  if (Stopped() || buffer_.empty()) return;
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) return Stop(std::strerror(errno));
  written_ += buffer_.size();
  buffer_.clear();
}

void ReplayWriter::Stop(const std::string& why) {
  // What a failed write left of a chunk goes, so that the file ends on a whole chunk.
  const bool cut = ::ftruncate(fd_, static_cast<off_t>(written_)) == 0;
  ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (failed_) {
    failed_("the recording into " + path_ + " stopped: " + why +
            (cut ? "" : " (and its last chunk may be cut)") + "; the game plays on");
  }
}

std::optional<std::vector<uint8_t>> PackTerrain(const std::string& path, uint64_t limit,
                                                uint64_t& fileBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> in(kIoBlock);
  std::vector<uint8_t> out;
  fileBytes = 0;
  bool ok = true;
  for (int flush = Z_NO_FLUSH; flush != Z_FINISH && ok;) {
    const ssize_t got = ::read(fd, in.data(), in.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    fileBytes += static_cast<uint64_t>(got);
    flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(got);
    int result = Z_OK;
    do {
      const size_t before = out.size();
      out.resize(before + kIoBlock);
      stream.next_out = out.data() + before;
      stream.avail_out = static_cast<uInt>(kIoBlock);
      result = deflate(&stream, flush);
      out.resize(before + kIoBlock - stream.avail_out);
      if (out.size() > limit) ok = false;
    } while (ok && stream.avail_out == 0 && result != Z_STREAM_END);
  }
  deflateEnd(&stream);
  ::close(fd);
  if (!ok || fileBytes == 0) return std::nullopt;
  return out;
}

int UnpackTerrain(std::span<const uint8_t> compressed, uint64_t fileBytes, std::string& why) {
  const int fd = ::memfd_create("skarrow-replay-terrain", MFD_CLOEXEC);
  if (fd < 0) {
    why = std::string("no memory file for it (") + std::strerror(errno) + ")";
    return -1;
  }
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    ::close(fd);
    why = "zlib cannot start";
    return -1;
  }
  std::vector<uint8_t> out(kIoBlock);
  uint64_t produced = 0;
  size_t offset = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    const size_t step = std::min(compressed.size() - offset, kIoBlock);
    stream.next_in = const_cast<Bytef*>(compressed.data() + offset);
    stream.avail_in = static_cast<uInt>(step);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    result = inflate(&stream, Z_NO_FLUSH);
    offset += step - stream.avail_in;
    const size_t made = out.size() - stream.avail_out;
    produced += made;
    const bool broken = result != Z_OK && result != Z_STREAM_END;
    const bool stuck = made == 0 && step == 0 && result != Z_STREAM_END;
    if (broken || stuck || produced > fileBytes) {
      why = broken  ? "its embedded terrain is damaged"
            : stuck ? "its embedded terrain ends early"
                    : "its embedded terrain is longer than it declares";
      inflateEnd(&stream);
      ::close(fd);
      return -1;
    }
    if (!WriteAll(fd, out.data(), made)) {
      why = std::string("the embedded terrain cannot be unpacked (") + std::strerror(errno) + ")";
      inflateEnd(&stream);
      ::close(fd);
      return -1;
    }
  }
  inflateEnd(&stream);
  if (produced != fileBytes || offset != compressed.size()) {
    why = "its embedded terrain is longer or shorter than it declares";
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace skarrow::replay
