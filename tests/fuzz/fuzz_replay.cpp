// Fuzz target: any bytes as a replay file, read as the program reads one before a playback or a
// verification. Either the file is refused with words, or every record it yields lies in the
// order the player relies on (pumps and frames that never go back, a hash every 60 frames), and
// an embedded terrain either unpacks to its declared size or is refused.
#include <cstdint>
#include <filesystem>

#include "check.h"
#include "replay/replay_file.h"
#include "replay/replay_format.h"

namespace {

using fuzz::Require;
using skarrow::replay::ReplayRecord;

// Unpacking writes the declared size into memory; larger claims are only parsed.
constexpr uint64_t kMaxUnpackedBytes = uint64_t{16} << 20;

bool PumpBound(const ReplayRecord& record) {
  return record.What == ReplayRecord::Type::Event || record.What == ReplayRecord::Type::Answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const skarrow::replay::ParsedReplay parsed = skarrow::replay::ParseReplay({data, size});
  if (!parsed.Contents) {
    Require(!parsed.Fault.empty(), "a refused file has words for its fault");
    return 0;
  }
  const skarrow::replay::Replay& replay = *parsed.Contents;
  uint32_t pump = 0, frame = 0;
  int32_t hashes = 0;
  for (const ReplayRecord& record : replay.Records) {
    uint32_t& counter = PumpBound(record) ? pump : frame;
    Require(record.At >= counter, "pumps and frames never go back");
    counter = record.At;
    if (record.What == ReplayRecord::Type::Hash) {
      ++hashes;
      Require(record.At == static_cast<uint32_t>(hashes) * skarrow::replay::kFramesPerHash,
              "a hash every 60 frames");
    }
  }
  Require(hashes == replay.Hashes, "the hashes are counted");
  Require(frame == replay.LastFrame, "the last frame is the last frame-bound record's");

  const auto& header = replay.Header;
  if (header.TerrainEmbedded && header.TerrainFileBytes <= kMaxUnpackedBytes) {
    std::string why;
    const auto terrain =
        skarrow::replay::UnpackTerrain(header.CompressedTerrain, header.TerrainFileBytes, why);
    if (terrain) {
      Require(std::filesystem::file_size(terrain->Path()) == header.TerrainFileBytes,
              "an unpacked terrain has its declared size");
    } else {
      Require(!why.empty(), "a refused terrain has words for its fault");
    }
  }
  return 0;
}
