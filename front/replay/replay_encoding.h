// The replay file's tags and number forms, shared by its writer (replay_format.cpp) and its
// reader (replay_parser.cpp). Internal to the replay module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace skarrow::replay::encoding {

// The high nibble of a pump-bound event's tag; its low nibble is the pump's delta (15: a varint
// of delta - 15 follows).
enum EventTag : uint8_t {
  kPad = 0,  // a controller's event: its sub-kind (PadRecord) and payload follow
  kKeyDown,
  kKeyUp,
  kMouseMove,
  kLeftDown,
  kLeftUp,
  kRightDown,
  kRightUp,
  kFocusLost,
  kFocusGained,
  kDisplayLost,
  kDisplayRegained,
  kPaint,
  kClose,
};
// What a controller did, the byte after a kPad tag: then a signed varint, the controller's
// number; a button's number for a button, an axis's number and a signed varint for an axis.
enum PadRecord : uint8_t { kPadButtonDown, kPadButtonUp, kPadAxis, kPadRemoved };
constexpr uint8_t kSmallDeltas = 15;
// 0xE0 | which << 1 | value, then the pump's delta.
constexpr uint8_t kAnswerTag = 0xE0;
// Frame-bound records: the tag, the frame's delta, the payload.
constexpr uint8_t kHashTag = 0xF0;
constexpr uint8_t kSecondTag = 0xF1;
constexpr uint8_t kEndTag = 0xF2;
// The controls' record: frame-bound at frame 0, and only first.
constexpr uint8_t kControlsTag = 0xF3;
constexpr size_t kMaxVersionBytes = 64;

// The zig-zag form of a signed number, so that small negative numbers take few bytes.
inline uint32_t ZigZag(int32_t value) {
  return (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
}
inline int32_t UnZigZag(uint32_t value) {
  return static_cast<int32_t>(value >> 1) ^ -static_cast<int32_t>(value & 1);
}

// The CRC-32 of a chunk's payload, as zlib computes it.
uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace skarrow::replay::encoding
