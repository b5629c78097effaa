// The replay file read back: every field checked as it is read, and the first fault said in
// words that name what is wrong and where.
#include <cstring>
#include <string>

#include "replay/replay_encoding.h"
#include "replay/replay_format.h"

namespace skarrow::replay {

using namespace encoding;

namespace {

using Kind = platform::BackendEvent::Kind;
using platform::MouseButton;

// Reads a replay file from memory into its header and a list of records, or gives the first fault
// in words. ParseReplay checks the prefix, walks the chunks and verifies each checksum; the first
// chunk goes to the header parser and the later ones to a single record parser, which carries pump
// and frame counts from chunk to chunk. Both take their fields through a bounded reader. A fault
// at any depth is thrown and ends the whole parse, so no partial replay comes out.
platform::BackendEvent EventOf(uint8_t tag) {
  platform::BackendEvent event;
  switch (tag) {
    case kKeyDown: event.Type = Kind::KeyDown; break;
    case kKeyUp: event.Type = Kind::KeyUp; break;
    case kMouseMove: event.Type = Kind::MouseMove; break;
    case kLeftDown: event.Type = Kind::MouseButtonDown; break;
    case kLeftUp: event.Type = Kind::MouseButtonUp; break;
    // The right button is set explicitly; events of the left one keep the Button of a newly made
    // event.
    case kRightDown: event.Type = Kind::MouseButtonDown, event.Button = MouseButton::Right; break;
    case kRightUp: event.Type = Kind::MouseButtonUp, event.Button = MouseButton::Right; break;
    case kFocusLost: event.Type = Kind::FocusLost; break;
    case kFocusGained: event.Type = Kind::FocusGained; break;
    case kDisplayLost: event.Type = Kind::DisplayLost; break;
    case kDisplayRegained: event.Type = Kind::DisplayRegained; break;
    case kPaint: event.Type = Kind::Paint; break;
    // Also reached for kPad, whose event the caller replaces with the one PadEvent builds.
    default: event.Type = Kind::Close; break;
  }
  return event;
}

// What the parser throws at the first fault; ParseReplay turns it into the answer's words.
struct Fault {
  // Phrased to follow a mention of the file, hence the "it" and "its" that the messages begin
  // with.
  std::string Words;
};

// Reads fields from a span, never past its end.
class Reader {
 public:
  // base is the file offset of the span's first byte, so that faults name positions in the file
  // rather than in the chunk.
  Reader(std::span<const uint8_t> bytes, size_t base) : bytes_(bytes), base_(base) {}

  bool AtEnd() const { return next_ == bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - next_; }
  size_t Offset() const { return base_ + next_; }  // in the file

  std::span<const uint8_t> Take(size_t count, const char* what) {
    // Compared with what remains instead of adding to next_, so a huge count cannot overflow.
    // next_ therefore never passes the end, and Remaining never wraps.
    if (count > Remaining()) {
      throw Fault{std::string(what) + " at byte " + std::to_string(Offset()) +
                  " runs past the end of its chunk"};
    }
    const auto taken = bytes_.subspan(next_, count);
    next_ += count;
    return taken;
  }
  // Copied out because a field may lie at any alignment. The bytes are taken in the host's order,
  // which PutLittle requires to be little-endian.
  template <typename Plain>
  Plain Little(const char* what) {
    Plain value;
    std::memcpy(&value, Take(sizeof value, what).data(), sizeof value);
    return value;
  }
  // AC 02 gives 44 from the first byte and 2 << 7 = 256 from the second, so 300.
  uint32_t Varint(const char* what) {
    const size_t start = Offset();
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t byte = Little<uint8_t>(what);
      // The fifth byte can supply only bits 28 to 31. A higher bit in it, the continuation bit
      // included, means a number beyond 32 bits and leads to the throw below.
      if (shift == 28 && (byte & 0xF0) != 0) break;
      value |= static_cast<uint32_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    throw Fault{std::string(what) + " at byte " + std::to_string(start) +
                " is not a 32-bit number"};
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t base_;
  size_t next_ = 0;
};

ReplayHeader ParseHeader(Reader reader) {
  ReplayHeader header;
  const uint8_t versionBytes = reader.Little<uint8_t>("the program's version");
  const auto version = reader.Take(versionBytes, "the program's version");
  if (versionBytes > kMaxVersionBytes)
    throw Fault{"its header names a program version of " + std::to_string(versionBytes) +
                " bytes, more than " + std::to_string(kMaxVersionBytes)};
  for (const uint8_t c : version) {
    // Only printable ASCII is let through, from the space to the tilde. An empty version passes.
    if (c < 0x20 || c > 0x7E) throw Fault{"its header's program version is not plain text"};
  }
  header.ProgramVersion.assign(version.begin(), version.end());
  header.TerrainWidth = reader.Little<int16_t>("the terrain's width");
  header.TerrainHeight = reader.Little<int16_t>("the terrain's height");
  if (header.TerrainWidth <= 0 || header.TerrainHeight <= 0) {
    throw Fault{"its header gives the terrain a size of " + std::to_string(header.TerrainWidth) +
                " x " + std::to_string(header.TerrainHeight)};
  }
  header.TerrainHash = reader.Little<uint64_t>("the terrain's hash");
  const uint8_t embedded = reader.Little<uint8_t>("the terrain's flag");
  if (embedded > 1)
    throw Fault{"its header's terrain flag is " + std::to_string(embedded) + ", not 0 or 1"};
  header.TerrainEmbedded = embedded == 1;
  if (!header.TerrainEmbedded) {
    // Without a terrain the fields must fill the chunk exactly; with one, the terrain takes
    // whatever is left.
    if (!reader.AtEnd())
      throw Fault{"its header has " + std::to_string(reader.Remaining()) + " bytes after its end"};
    return header;
  }
  header.TerrainFileBytes = reader.Little<uint64_t>("the terrain file's size");
  // UnpackTerrain writes up to this many bytes, so the bound, 4,294,770,692 or just under 4 GiB,
  // also limits the memory a replay can ask for.
  if (header.TerrainFileBytes == 0 || header.TerrainFileBytes > kMaxTerrainFileBytes) {
    throw Fault{"its embedded terrain declares " + std::to_string(header.TerrainFileBytes) +
                " bytes, which no terrain file has"};
  }
  if (reader.AtEnd()) throw Fault{"its embedded terrain is empty"};
  const auto compressed = reader.Take(reader.Remaining(), "the embedded terrain");
  header.CompressedTerrain.assign(compressed.begin(), compressed.end());
  return header;
}

// Turns one stream chunk's records into the replay's, checking their order as it goes.
class RecordParser {
 public:
  // Keeps a reference, so the replay must outlive the parser. One parser serves all chunks,
  // because distances in a later chunk count on from the earlier ones.
  explicit RecordParser(Replay& replay) : replay_(replay) {}

  void Chunk(Reader reader) {
    while (!reader.AtEnd()) {
      // Kept from before the tag is read, so that a fault found later in the record still names
      // where the record starts.
      const size_t at = reader.Offset();
      // Tested before each record, so it also catches records in a chunk after the one that held
      // the end record.
      if (replay_.Complete)
        throw Fault{"it has records after its end record, at byte " + std::to_string(at)};
      const uint8_t tag = reader.Little<uint8_t>("a record");
      const uint8_t high = tag >> 4;
      // The high nibble sorts the tags: 0 to 13 are events, with the pump's distance in the low
      // nibble; 14 holds answers, and 15 the frame-bound records and the controls.
      if (high <= kClose) {
        // Tags E0 to E3 pass this mask; E4 to EF fall through to the unknown type.
        Event(reader, tag, at);
      } else if ((tag & 0xFC) == kAnswerTag) {
        ReplayRecord record;
        record.What = ReplayRecord::Type::Answer;
        record.At = PumpAfter(reader.Varint("an answer's pump"), at);
        record.Which = (tag & 2) != 0 ? Answer::DisplayLost : Answer::HasFocus;
        record.Value = (tag & 1) != 0;
        replay_.Records.push_back(record);
      } else if (tag == kHashTag || tag == kSecondTag || tag == kEndTag) {
        FrameRecord(reader, tag, at);
      } else if (tag == kControlsTag) {
        Controls(reader, at);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", tag);
        throw Fault{"it has a record of unknown type " + std::string(hex) + " at byte " +
                    std::to_string(at)};
      }
    }
  }

 private:
  // Events and answers both advance pump_ through here, matching the encoder's shared lastPump_.
  // The test comes before the addition: at pump 4294967290 a distance of 5 still fits and 6 is
  // refused.
  uint32_t PumpAfter(uint32_t delta, size_t at) {
    if (delta > UINT32_MAX - pump_)
      throw Fault{"its record at byte " + std::to_string(at) + " counts pumps past 2^32"};
    pump_ += delta;
    return pump_;
  }

  // Takes the reader by reference, as the other record methods do, so that Chunk carries on after
  // the bytes read here.
  void Event(Reader& reader, uint8_t tag, size_t at) {
    const uint8_t kind = tag >> 4;
    uint32_t delta = tag & 0x0F;
    // Undoes PumpTag: 1F 05 is a key press 15 + 5 = 20 pumps on. The varint may hold any 32-bit
    // number, so adding 15 needs its own overflow check before PumpAfter makes the other.
    if (delta == kSmallDeltas) {
      const uint32_t more = reader.Varint("an event's pump");
      if (more > UINT32_MAX - kSmallDeltas)
        throw Fault{"its record at byte " + std::to_string(at) + " counts pumps past 2^32"};
      delta += more;
    }
    ReplayRecord record;
    record.What = ReplayRecord::Type::Event;
    record.At = PumpAfter(delta, at);
    record.Event = EventOf(kind);
    if (kind == kKeyDown || kind == kKeyUp) {
      const uint8_t key = reader.Little<uint8_t>("a key's number");
      // The number is checked while it is still a plain byte; after the cast, later code can take
      // it for a real key.
      if (key >= platform::kKeyCount) {
        throw Fault{"its key record at byte " + std::to_string(at) + " names key " +
                    std::to_string(key) + ", which no key has"};
      }
      record.Event.Key = static_cast<platform::Key>(key);
    } else if (kind == kMouseMove) {
      // Two statements keep the reads in the file's order, Dx first; as arguments of one call
      // their order would not be fixed.
      record.Event.Dx = UnZigZag(reader.Varint("a movement"));
      record.Event.Dy = UnZigZag(reader.Varint("a movement"));
    } else if (kind == kPad) {
      record.Event = PadEvent(reader, at);
    }
    replay_.Records.push_back(record);
  }

  static platform::BackendEvent PadEvent(Reader& reader, size_t at) {
    // Only builds the fault; each caller throws it.
    auto refuse = [at](const std::string& what) {
      return Fault{"its controller record at byte " + std::to_string(at) + " " + what};
    };
    platform::BackendEvent event;
    const uint8_t what = reader.Little<uint8_t>("a controller's record");
    if (what > kPadRemoved) throw refuse("is of unknown kind " + std::to_string(what));
    event.Pad = UnZigZag(reader.Varint("a controller's number"));
    // A removal carries nothing beyond the controller's number, so no more may be read here or the
    // next record would be misread.
    if (what == kPadRemoved) {
      event.Type = Kind::PadRemoved;
    } else if (what == kPadAxis) {
      event.Type = Kind::PadAxisMotion;
      const uint8_t axis = reader.Little<uint8_t>("an axis's number");
      if (axis >= platform::kPadAxisCount) throw refuse("names axis " + std::to_string(axis));
      event.Axis = static_cast<platform::PadAxis>(axis);
      event.AxisValue = UnZigZag(reader.Varint("an axis's value"));
      // The varint can hold any 32-bit number, so the value is held to the signed 16-bit range,
      // both ends included.
      if (event.AxisValue < -32768 || event.AxisValue > 32767) {
        throw refuse("moves an axis to " + std::to_string(event.AxisValue));
      }
    } else {
      event.Type = what == kPadButtonDown ? Kind::PadButtonDown : Kind::PadButtonUp;
      const uint8_t button = reader.Little<uint8_t>("a button's number");
      if (button > static_cast<uint8_t>(platform::PadButton::DpadRight)) {
        throw refuse("names button " + std::to_string(button));
      }
      event.PadControl = static_cast<platform::PadButton>(button);
    }
    return event;
  }

  // Keys, then buttons, by their numbers: a count byte and one byte each.
  template <typename Set, typename Item>
  static Set Members(Reader& reader, size_t count, const char* what, size_t at) {
    Set set;
    const uint8_t members = reader.Little<uint8_t>(what);
    // A count of 0 returns the set as it was made, and a number given twice sets the same member
    // again. The count is at most 255, so the byte-sized i reaches it without wrapping.
    for (uint8_t i = 0; i < members; ++i) {
      const uint8_t number = reader.Little<uint8_t>(what);
      if (number >= count) {
        throw Fault{"its controls' record at byte " + std::to_string(at) + " names " + what + " " +
                    std::to_string(number) + ", which none has"};
      }
      set.Set(static_cast<Item>(number), true);
    }
    return set;
  }

  void Controls(Reader& reader, size_t at) {
    // The controls add nothing to Records, so an empty list alone would let a second controls'
    // record through; the flag stops it.
    if (!replay_.Records.empty() || controlsSeen_) {
      throw Fault{"its controls' record at byte " + std::to_string(at) +
                  " is not the replay's first record"};
    }
    controlsSeen_ = true;
    // The frame distance is read because the encoder writes it through FrameTag, but it must be 0
    // and does not move frame_.
    if (const uint32_t frames = reader.Varint("the controls' frame"); frames != 0) {
      throw Fault{"its controls' record at byte " + std::to_string(at) + " is for frame " +
                  std::to_string(frames) + ", not the start"};
    }
    const uint8_t actions = reader.Little<uint8_t>("the controls' number of actions");
    // Fewer actions than the program has are accepted, since the rest can keep their defaults.
    // More are refused, as there is no entry to put them in.
    if (actions > kActionCount) {
      throw Fault{"its controls' record at byte " + std::to_string(at) + " binds " +
                  std::to_string(actions) + " actions, and this program has " +
                  std::to_string(kActionCount)};
    }
    using platform::KeySet, platform::Key, platform::PadSet, platform::PadButton;
    // The actions a newer game adds keep their own controls.
    for (size_t action = 0; action < actions; ++action) {
      // Each set replaces the default one whole, so a default key that the file does not name is
      // no longer bound.
      replay_.Keys[action] = Members<KeySet, Key>(reader, platform::kKeyCount, "key", at);
      replay_.Pad.Actions[action] =
          Members<PadSet, PadButton>(reader, platform::kPadButtonCount, "button", at);
    }
    replay_.Pad.Dig = Members<PadSet, PadButton>(reader, platform::kPadButtonCount, "button", at);
    replay_.Pad.Build = Members<PadSet, PadButton>(reader, platform::kPadButtonCount, "button", at);
  }

  void FrameRecord(Reader& reader, uint8_t tag, size_t at) {
    const uint32_t delta = reader.Varint("a record's frame");
    // frame_ counts apart from pump_ but under the same rule: tested first, then added.
    if (delta > UINT32_MAX - frame_)
      throw Fault{"its record at byte " + std::to_string(at) + " counts frames past 2^32"};
    frame_ += delta;
    ReplayRecord record;
    record.At = frame_;
    if (tag == kHashTag) {
      record.What = ReplayRecord::Type::Hash;
      // The hashes already read tell which frame comes next: after two, 60 * 3 = 180. A gap or a
      // repeat is refused, and a change to kFramesPerHash makes files written with the old value
      // fail here. The 64-bit product cannot wrap.
      const uint64_t due = uint64_t{kFramesPerHash} * (static_cast<uint64_t>(replay_.Hashes) + 1);
      if (frame_ != due) {
        throw Fault{"its hash at byte " + std::to_string(at) + " is for frame " +
                    std::to_string(frame_) + ", where the hash of frame " + std::to_string(due) +
                    " was due"};
      }
      WorldHash& world = record.World;
      // The order and widths from here to the facing must match RecordEncoder::Hash; a change to
      // one side needs the same change to the other.
      world.Terrain = reader.Little<uint64_t>("a hash");
      world.Particles = reader.Little<uint64_t>("a hash");
      world.ParticlesUsed = static_cast<int32_t>(reader.Varint("a hash"));
      world.ForcesUsed = static_cast<int32_t>(reader.Varint("a hash"));
      PlayerValues& player = world.Player;
      for (float* value : {&player.X, &player.Y, &player.VX, &player.VY, &player.AimAngle}) {
        *value = reader.Little<float>("a hash");
      }
      const int32_t facing = UnZigZag(reader.Varint("a hash"));
      // Checked before the narrowing cast, which would otherwise turn 65536 into 0 unnoticed.
      if (facing < INT16_MIN || facing > INT16_MAX)
        throw Fault{"its hash at byte " + std::to_string(at) + " gives the player a facing of " +
                    std::to_string(facing)};
      player.Facing = static_cast<int16_t>(facing);
      ++replay_.Hashes;
    } else if (tag == kSecondTag) {
      record.What = ReplayRecord::Type::Second;
    } else {
      // Chunk passes only three tags to this method, so what is left is the end record.
      record.What = ReplayRecord::Type::End;
      record.Status = UnZigZag(reader.Varint("the end record's status"));
      replay_.Complete = true;
    }
    // Only frame-bound records move this. If the last ones are a hash at frame 120 and a second at
    // 150, a cut replay has length 150, even when events follow.
    replay_.LastFrame = frame_;
    replay_.Records.push_back(record);
  }

  Replay& replay_;
  // This and frame_ start at 0, as the encoder's last values do, so the first distance of each
  // kind is itself a pump or frame number.
  uint32_t pump_ = 0;
  uint32_t frame_ = 0;
  bool controlsSeen_ = false;
};

// Makes no bounds check: the caller must know that four bytes lie at this position.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

}  // namespace

ParsedReplay ParseReplay(std::span<const uint8_t> file) {
  try {
    // Comes first because the magic, the version and the reserved word below are read without
    // further checks.
    if (file.size() < kPrefixBytes) {
      throw Fault{"it is too short to be a replay (" + std::to_string(file.size()) + " bytes)"};
    }
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
      throw Fault{"it is not a Skarrow replay (it does not begin with \"SKREPLAY\")"};
    }
    if (const uint32_t version = ReadU32(file, 8); version != kFormatVersion) {
      throw Fault{"it is a replay of format version " + std::to_string(version) +
                  ", and this program reads version " + std::to_string(kFormatVersion)};
    }
    if (ReadU32(file, 12) != 0) throw Fault{"its reserved word at byte 12 is not 0"};

    Replay replay;
    RecordParser records(replay);
    // Chunks carry no mark of their kind. Position alone makes the first one the header, and each
    // later one holds records.
    bool headerSeen = false;
    size_t at = kPrefixBytes;
    // A file that stops exactly after a chunk is accepted even without an end record; Complete
    // then stays false. This is how a recording that was broken off can still be read.
    while (at < file.size()) {
      // at is below the file's size here, so the subtraction cannot wrap. Passing this test also
      // puts payloadAt within the file, which the length test below relies on.
      if (file.size() - at < kChunkHeadBytes) {
        throw Fault{"it ends inside the head of a chunk at byte " + std::to_string(at)};
      }
      const uint32_t length = ReadU32(file, at);
      const uint32_t crc = ReadU32(file, at + 4);
      const size_t payloadAt = at + kChunkHeadBytes;
      if (length > kMaxChunkBytes) {
        throw Fault{"its chunk at byte " + std::to_string(at) + " declares " +
                    std::to_string(length) + " bytes, more than a chunk may hold"};
      }
      if (length > file.size() - payloadAt) {
        throw Fault{"its chunk at byte " + std::to_string(at) + " declares " +
                    std::to_string(length) + " bytes, but the file ends " +
                    std::to_string(file.size() - payloadAt) + " bytes after its head"};
      }
      const auto payload = file.subspan(payloadAt, length);
      // Checked before parsing, so that altered bytes are reported as damage and not as some odd
      // field they happen to form.
      if (Crc32(payload) != crc) {
        throw Fault{"its chunk at byte " + std::to_string(at) +
                    " is damaged (its checksum does not match)"};
      }
      if (!headerSeen) {
        replay.Header = ParseHeader(Reader(payload, payloadAt));
        headerSeen = true;
      } else {
        records.Chunk(Reader(payload, payloadAt));
      }
      // Moves on by at least the eight bytes of the head, so the loop ends even if a chunk
      // declares a length of 0.
      at = payloadAt + length;
    }
    // A file of the 16 prefix bytes alone gets here without entering the loop.
    if (!headerSeen) throw Fault{"it has no header"};
    return ParsedReplay{std::move(replay), {}};
  } catch (const Fault& fault) {
    // Records from intact chunks before the fault are dropped too: the caller gets either a whole
    // checked replay or only the words.
    return ParsedReplay{std::nullopt, fault.Words};
  }
}

}  // namespace skarrow::replay
