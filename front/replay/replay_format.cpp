// The replay file's encoding: little-endian fields, LEB128 varints for counts and deltas,
// zig-zag varints for signed values, and a CRC-32 over each chunk.
#include "replay/replay_format.h"

#include <zlib.h>

#include <bit>
#include <cstring>

#include "replay/replay_encoding.h"

namespace skarrow::replay {

using namespace encoding;

namespace {

using Kind = platform::BackendEvent::Kind;
using platform::MouseButton;

// Turns events, answers, hashes and controls into the replay's bytes and wraps them in checksummed
// chunks. Each record goes into one growing buffer as a tag, a distance from the previous pump or
// frame, and a payload; the encoder keeps the last pump and the last frame for those distances, so
// the order of calls is part of the result. The caller takes the buffer, passes it through
// EncodeChunk and clears it, while the two counters run on into the next chunk. The parser must
// read the fields in the order written here.
std::optional<uint8_t> TagOf(const platform::BackendEvent& event) {
  const bool left = event.Button == MouseButton::Left;
  switch (event.Type) {
    case Kind::KeyDown: return kKeyDown;
    case Kind::KeyUp: return kKeyUp;
    case Kind::MouseMove: return kMouseMove;
    case Kind::MouseButtonDown: return left ? kLeftDown : kRightDown;
    case Kind::MouseButtonUp: return left ? kLeftUp : kRightUp;
    case Kind::FocusLost: return kFocusLost;
    case Kind::FocusGained: return kFocusGained;
    case Kind::DisplayLost: return kDisplayLost;
    case Kind::DisplayRegained: return kDisplayRegained;
    case Kind::Paint: return kPaint;
    case Kind::Close: return kClose;
    case Kind::PadButtonDown:
    case Kind::PadButtonUp:
    case Kind::PadAxisMotion:
    case Kind::PadRemoved: return kPad;
  }
  return std::nullopt;
}
// Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02. A
// 32-bit value takes at most five bytes.
void PutVarint(std::vector<uint8_t>& out, uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}
// Writes the value's memory as it stands, hence the check for a little-endian host. The argument's
// type sets the field's width, so changing a type changes the file.
template <typename Plain>
void PutLittle(std::vector<uint8_t>& out, Plain value) {
  static_assert(std::endian::native == std::endian::little);
  uint8_t bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  for (const uint8_t byte : bytes) out.push_back(byte);
}
// A set of keys or buttons (Item) by their numbers: a count byte, then one byte each.
template <typename Item, typename Set>
void PutMembers(std::vector<uint8_t>& out, const Set& set, size_t count) {
  // An index rather than a reference, since push_back may move the vector's storage.
  const size_t countAt = out.size();
  out.push_back(0);
  for (size_t i = 0; i < count; ++i) {
    if (!set.Down(static_cast<Item>(i))) continue;
    out.push_back(static_cast<uint8_t>(i));
    ++out[countAt];
  }
}

}  // namespace

uint32_t encoding::Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB a call; a chunk is far smaller.
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}
// A key press two pumps after the last record is the single byte 12; twenty pumps after, it is 1F
// followed by the varint 5. Pumps must not go back, or the unsigned difference wraps.
void RecordEncoder::PumpTag(uint8_t kind, uint32_t pump) {
  const uint32_t delta = pump - lastPump_;
  lastPump_ = pump;
  if (delta < kSmallDeltas) {
    bytes_.push_back(static_cast<uint8_t>(kind << 4 | delta));
  } else {
    bytes_.push_back(static_cast<uint8_t>(kind << 4 | kSmallDeltas));
    PutVarint(bytes_, delta - kSmallDeltas);
  }
}

// Frames have their own last value, apart from the pumps'. The tag fills its byte, so the distance
// is always a varint: the hash of frame 60, with no frame record before it, begins F0 3C.
void RecordEncoder::FrameTag(uint8_t tag, uint32_t frame) {
  bytes_.push_back(tag);
  PutVarint(bytes_, frame - lastFrame_);
  lastFrame_ = frame;
}

void RecordEncoder::Event(uint32_t pump, const platform::BackendEvent& event) {
  const std::optional<uint8_t> tag = TagOf(event);
  if (!tag) return;
  const bool key = event.Type == Kind::KeyDown || event.Type == Kind::KeyUp;
  // Dropped events must leave before PumpTag, which writes a byte and moves lastPump_. The next
  // record written then spans the skipped pumps by itself.
  if (key && event.Repeat) return;
  if (event.Type == Kind::MouseMove && event.Dx == 0 && event.Dy == 0) return;
  PumpTag(*tag, pump);
  if (key) {
    bytes_.push_back(static_cast<uint8_t>(event.Key));
  } else if (event.Type == Kind::MouseMove) {
    PutVarint(bytes_, ZigZag(event.Dx));
    PutVarint(bytes_, ZigZag(event.Dy));
  } else if (*tag == kPad) {
    const bool axis = event.Type == Kind::PadAxisMotion;
    bytes_.push_back(axis ? kPadAxis
                     : event.Type == Kind::PadRemoved  ? kPadRemoved
                     : event.Type == Kind::PadButtonUp ? kPadButtonUp
                                                       : kPadButtonDown);
    PutVarint(bytes_, ZigZag(event.Pad));
    if (axis) {
      bytes_.push_back(static_cast<uint8_t>(event.Axis));
      PutVarint(bytes_, ZigZag(event.AxisValue));
    } else if (event.Type != Kind::PadRemoved) {
      bytes_.push_back(static_cast<uint8_t>(event.PadControl));
    }
  }
}

// Answers share lastPump_ with the events, so both kinds form one sequence. The tag's low bits
// hold the answer and its value, as in E3 for a lost display, which leaves no room for a short
// distance.
void RecordEncoder::AnswerChanged(uint32_t pump, Answer which, bool value) {
  bytes_.push_back(
      static_cast<uint8_t>(kAnswerTag | (which == Answer::DisplayLost ? 2 : 0) | (value ? 1 : 0)));
  PutVarint(bytes_, pump - lastPump_);
  lastPump_ = pump;
}

void RecordEncoder::Hash(uint32_t frame, const WorldHash& world) {
  FrameTag(kHashTag, frame);
  PutLittle(bytes_, world.Terrain);
  PutLittle(bytes_, world.Particles);
  PutVarint(bytes_, static_cast<uint32_t>(world.ParticlesUsed));
  PutVarint(bytes_, static_cast<uint32_t>(world.ForcesUsed));
  const PlayerValues& player = world.Player;
  // The floats go as their four raw bytes each, so a replay can be compared with the run bit for
  // bit.
  for (const float value : {player.X, player.Y, player.VX, player.VY, player.AimAngle}) {
    PutLittle(bytes_, value);
  }
  PutVarint(bytes_, ZigZag(player.Facing));
}

void RecordEncoder::Second(uint32_t frame) { FrameTag(kSecondTag, frame); }

void RecordEncoder::End(uint32_t frame, int32_t status) {
  FrameTag(kEndTag, frame);
  PutVarint(bytes_, ZigZag(status));
}

// Must be called before any other record: the parser refuses controls that do not come first or
// are not for frame 0.
void RecordEncoder::Controls(const Bindings& keys, const PadBindings& pad) {
  using platform::Key, platform::PadButton, platform::kKeyCount, platform::kPadButtonCount;
  FrameTag(kControlsTag, 0);
  bytes_.push_back(static_cast<uint8_t>(kActionCount));
  for (size_t action = 0; action < kActionCount; ++action) {
    PutMembers<Key>(bytes_, keys[action], kKeyCount);
    PutMembers<PadButton>(bytes_, pad.Actions[action], kPadButtonCount);
  }
  PutMembers<PadButton>(bytes_, pad.Dig, kPadButtonCount);
  PutMembers<PadButton>(bytes_, pad.Build, kPadButtonCount);
}

std::vector<uint8_t> EncodePrefix() {
  std::vector<uint8_t> prefix(std::begin(kMagic), std::end(kMagic));
  PutLittle(prefix, kFormatVersion);
  PutLittle(prefix, uint32_t{0});
  return prefix;
}

std::vector<uint8_t> EncodeHeader(const ReplayHeader& header) {
  std::vector<uint8_t> out;
  // Cutting to 64 bytes keeps the length within its one byte and within what ParseHeader accepts.
  const std::string version = header.ProgramVersion.substr(0, kMaxVersionBytes);
  out.push_back(static_cast<uint8_t>(version.size()));
  out.insert(out.end(), version.begin(), version.end());
  PutLittle(out, header.TerrainWidth);
  PutLittle(out, header.TerrainHeight);
  PutLittle(out, header.TerrainHash);
  out.push_back(header.TerrainEmbedded ? 1 : 0);
  if (header.TerrainEmbedded) {
    PutLittle(out, header.TerrainFileBytes);
    // No length is written for the compressed terrain: it takes the rest of the chunk, so it has
    // to stay the last field.
    out.insert(out.end(), header.CompressedTerrain.begin(), header.CompressedTerrain.end());
  }
  return out;
}

std::vector<uint8_t> EncodeChunk(std::span<const uint8_t> payload) {
  std::vector<uint8_t> chunk;
  chunk.reserve(kChunkHeadBytes + payload.size());
  PutLittle(chunk, static_cast<uint32_t>(payload.size()));
  PutLittle(chunk, Crc32(payload));
  chunk.insert(chunk.end(), payload.begin(), payload.end());
  return chunk;
}
}  // namespace skarrow::replay
