// The replay's file: whole chunks appended through the platform's written file, zlib for the
// terrain.
#include "replay/replay_file.h"

#include <zlib.h>

#include <algorithm>

#include "platform/readable_file.h"
#include "platform/runtime_error.h"

namespace skarrow::replay {

namespace {

// Gathers encoded chunks in memory, writes them out together, and moves a terrain file through
// zlib in both directions. A writer comes from Open, takes bytes through Append and puts them in
// the file at Flush or on destruction; its count of bytes already written decides where a failed
// write is cut. Packing deflates the terrain into a vector, and unpacking inflates it into a
// memory file while holding it to the declared size. Both work in blocks of 1 MiB.
constexpr size_t kIoBlock = size_t{1} << 20;

}  // namespace

std::unique_ptr<ReplayWriter> ReplayWriter::Open(const std::string& path, Report failed,
                                                 std::string& why) {
  platform::FileFault fault;
  std::optional<platform::WritableFile> file = platform::WritableFile::Create(path, fault);
  if (!file) {
    why = fault.What == platform::FileFault::Kind::Link
              ? "it is a symbolic link, which a recording never follows"
              : fault.Words;
    return nullptr;
  }
  return std::unique_ptr<ReplayWriter>(new ReplayWriter(std::move(*file), std::move(failed)));
}

// file_ is declared before path_, so it is already filled when path_ is read from it. The path is
// kept apart because Stop lets the file go and still names it in its report.
ReplayWriter::ReplayWriter(platform::WritableFile file, Report failed)
    : file_(std::move(file)), path_(file_->Path()), failed_(std::move(failed)) {}

ReplayWriter::~ReplayWriter() { Flush(); }

void ReplayWriter::Append(std::span<const uint8_t> bytes) {
  if (Stopped()) return;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void ReplayWriter::Flush() {
  if (Stopped() || buffer_.empty()) return;
  // written_ grows only after the write succeeds: with 500 bytes in the file and a failed write of
  // 200, Stop cuts back to 500.
  if (std::string why; !file_->Write(buffer_, why)) return Stop(why);
  written_ += buffer_.size();
  buffer_.clear();
}

void ReplayWriter::Stop(const std::string& why) {
  // What a failed write left of a chunk goes, so that the file ends on a whole chunk.
  const bool cut = file_->CutTo(written_);
  // Stopped tests for an empty file_, so from here Append and Flush do nothing. The cut comes
  // first because it needs the open file.
  file_.reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (failed_) {
    failed_("the recording into " + path_ + " stopped: " + why +
            (cut ? "" : " (and its last chunk may be cut)") + "; the game plays on");
  }
}

std::optional<std::vector<uint8_t>> PackTerrain(const std::string& path, uint64_t limit,
                                                uint64_t& fileBytes) {
  std::optional<platform::ReadableFile> file;
  try {
    file.emplace(path);
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
  std::vector<uint8_t> in(kIoBlock);
  fileBytes = 0;
  // The next block from where the last one ended: 0 bytes at the file's end, nullopt when it
  // cannot be read.
  auto next = [&]() -> std::optional<size_t> {
    try {
      return file->ReadAt(fileBytes, in.data(), in.size());
    } catch (const platform::RuntimeError&) {
      return std::nullopt;
    }
  };
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out;
  bool ok = true;
  for (int flush = Z_NO_FLUSH; flush != Z_FINISH && ok;) {
    const std::optional<size_t> got = next();
    if (!got) {
      ok = false;
      break;
    }
    fileBytes += *got;
    // Only a read of 0 bytes ends the stream, so the last deflate calls get no input and just
    // drain what zlib still holds.
    flush = *got == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(*got);
    int result = Z_OK;
    do {
      const size_t before = out.size();
      out.resize(before + kIoBlock);
      stream.next_out = out.data() + before;
      stream.avail_out = static_cast<uInt>(kIoBlock);
      result = deflate(&stream, flush);
      // Drops the unused tail of the block: with 1,000,000 of its 1,048,576 bytes left over,
      // 48,576 stay.
      out.resize(before + kIoBlock - stream.avail_out);
      if (out.size() > limit) ok = false;
    } while (ok && stream.avail_out == 0 && result != Z_STREAM_END);
  }
  deflateEnd(&stream);
  if (!ok || fileBytes == 0) return std::nullopt;
  return out;
}

std::optional<platform::WritableFile> UnpackTerrain(std::span<const uint8_t> compressed,
                                                    uint64_t fileBytes, std::string& why) {
  platform::FileFault fault;
  std::optional<platform::WritableFile> file =
      platform::WritableFile::InMemory("skarrow-replay-terrain", fault);
  if (!file) {
    why = "no memory file for it (" + fault.Words + ")";
    return std::nullopt;
  }
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    why = "zlib cannot start";
    return std::nullopt;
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
    // zlib may stop early when the output block is full, so only the input it used is passed over;
    // the rest is offered again next time round.
    offset += step - stream.avail_in;
    const size_t made = out.size() - stream.avail_out;
    produced += made;
    const bool broken = result != Z_OK && result != Z_STREAM_END;
    const bool stuck = made == 0 && step == 0 && result != Z_STREAM_END;
    // Tested before the write, so the memory file never receives more than fileBytes.
    if (broken || stuck || produced > fileBytes) {
      why = broken  ? "its embedded terrain is damaged"
            : stuck ? "its embedded terrain ends early"
                    : "its embedded terrain is longer than it declares";
      inflateEnd(&stream);
      return std::nullopt;
    }
    if (std::string failure; !file->Write({out.data(), made}, failure)) {
      why = "the embedded terrain cannot be unpacked (" + failure + ")";
      inflateEnd(&stream);
      return std::nullopt;
    }
  }
  inflateEnd(&stream);
  // The stream can end cleanly and still be short of the declared size, or leave compressed bytes
  // unused after its end; both are refused.
  if (produced != fileBytes || offset != compressed.size()) {
    why = "its embedded terrain is longer or shorter than it declares";
    return std::nullopt;
  }
  return file;
}

}  // namespace skarrow::replay
