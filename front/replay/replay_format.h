// The replay file: a header, then what the back end delivered at each pump, the answers it gave
// about the focus and the display, and the world's hash every 60 frames. docs/replay-format.md
// describes the bytes; this module turns records into bytes and checked bytes back into records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input.h"
#include "platform/backend.h"
#include "replay/world_hash.h"

namespace skarrow::replay {

inline constexpr char kMagic[8] = {'S', 'K', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr uint32_t kFormatVersion = 1;
inline constexpr size_t kPrefixBytes = 16;    // magic, version, reserved word
inline constexpr size_t kChunkHeadBytes = 8;  // payload length, CRC-32 of the payload
inline constexpr int32_t kFramesPerHash = 60;
// An embedded terrain is kept only while its compressed form fits this.
inline constexpr uint64_t kMaxEmbeddedTerrain = uint64_t{64} << 20;
inline constexpr uint32_t kMaxChunkBytes = static_cast<uint32_t>(kMaxEmbeddedTerrain) + 4096;
// The largest terrain file worth unpacking: a 32767 x 32767 bitmap of 32-bit pixels and change.
inline constexpr uint64_t kMaxTerrainFileBytes = uint64_t{32767} * 32767 * 4 + 65536;

struct ReplayHeader {
  std::string ProgramVersion;
  int16_t TerrainWidth = 0;
  int16_t TerrainHeight = 0;
  uint64_t TerrainHash = 0;  // HashTerrain of the grid right after start-up
  // The terrain file's bytes, deflated with zlib, when they travel with the replay.
  bool TerrainEmbedded = false;
  uint64_t TerrainFileBytes = 0;
  std::vector<uint8_t> CompressedTerrain;
};

// Which answer of the back end a recorded answer replaces.
enum class Answer : uint8_t { HasFocus, DisplayLost };

struct ReplayRecord {
  enum class Type : uint8_t { Event, Answer, Hash, Second, End };
  Type What = Type::Event;
  // Event and Answer: the pump they belong to, counted from 1 (0 is before the first pump).
  // Hash, Second and End: the frame they follow, counted from 1.
  uint32_t At = 0;
  platform::BackendEvent Event;     // Event
  Answer Which = Answer::HasFocus;  // Answer
  bool Value = false;               // Answer
  WorldHash World;                  // Hash
  int32_t Status = 0;               // End: the recorded run's exit status
};

// Appends records to a byte buffer in the file's encoding. Records must come in the order the
// run made them: pump-bound ones with pumps that never go back, frame-bound ones likewise.
class RecordEncoder {
 public:
  // Key repeats change nothing, so they are not written.
  void Event(uint32_t pump, const platform::BackendEvent& event);
  void AnswerChanged(uint32_t pump, Answer which, bool value);
  void Hash(uint32_t frame, const WorldHash& world);
  void Second(uint32_t frame);
  void End(uint32_t frame, int32_t status);
  // The controls of a run whose keys or buttons are not the game's own: the first record, so
  // that a replay plays under the controls it was recorded with.
  void Controls(const Bindings& keys, const PadBindings& pad);

  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  void PumpTag(uint8_t kind, uint32_t pump);
  void FrameTag(uint8_t kind, uint32_t frame);

  std::vector<uint8_t> bytes_;
  uint32_t lastPump_ = 0;
  uint32_t lastFrame_ = 0;
};

// The file's first bytes and its header chunk's payload.
std::vector<uint8_t> EncodePrefix();
std::vector<uint8_t> EncodeHeader(const ReplayHeader& header);
// One chunk around a payload: its length, its CRC-32, the payload.
std::vector<uint8_t> EncodeChunk(std::span<const uint8_t> payload);

struct Replay {
  ReplayHeader Header;
  std::vector<ReplayRecord> Records;
  // True when the file ends with the record that a run writes when it ends.
  bool Complete = false;
  // The last frame that a record names: the replay's length when it is cut short.
  uint32_t LastFrame = 0;
  int32_t Hashes = 0;
  // The recorded run's controls: the game's own unless the file gives others.
  Bindings Keys = DefaultBindings();
  PadBindings Pad = DefaultPadBindings();
};

// The whole file, checked. A fault says in words what is wrong and where.
struct ParsedReplay {
  std::optional<Replay> Contents;
  std::string Fault;
};
ParsedReplay ParseReplay(std::span<const uint8_t> file);

}  // namespace skarrow::replay
