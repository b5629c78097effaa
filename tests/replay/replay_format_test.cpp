// The replay file's encoding: what is written reads back the same, a stretch of frames without
// input costs nothing, and every kind of bad file is refused with words that say what is wrong.
#include "replay/replay_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace skarrow::replay {
namespace {

using platform::BackendEvent;
using Kind = BackendEvent::Kind;

// Builds replay files in memory, reads them with ParseReplay and checks either the contents or the
// words of the fault. A file is the prefix, a chunk with the header and then chunks of records;
// RecordEncoder gathers the records, EncodeChunk wraps them and Cat joins the pieces. Chunks makes
// the good file that several tests share. Bad files come from changing bytes of the good one, or
// from wrapping wrong contents in a sound chunk, so that the contents and not the checksum get
// them refused.
std::vector<uint8_t> Cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

ReplayHeader SmallHeader() {
  ReplayHeader header;
  header.ProgramVersion = "1.0.0";
  header.TerrainWidth = 640;
  header.TerrainHeight = 480;
  header.TerrainHash = 0x0123456789ABCDEFULL;
  return header;
}

WorldHash SomeWorld() {
  WorldHash world;
  world.Terrain = 1;
  world.Particles = 2;
  world.ParticlesUsed = 812;
  world.ForcesUsed = 3;
  // Fractions and negative numbers are mixed here, so a value that is rounded or read back without
  // its sign would not compare equal.
  world.Player = PlayerValues{103.5f, -0.0f, 2, -6.25f, -90, -1};
  return world;
}

// A whole file: the header, then one chunk of each of the stream's record kinds, then the end.
std::vector<std::vector<uint8_t>> Chunks(bool complete = true) {
  RecordEncoder first;
  first.AnswerChanged(0, Answer::HasFocus, false);
  first.Event(1, BackendEvent{.Type = Kind::KeyDown, .Key = platform::Key::LeftAlt});
  // -70000 does not fit in 16 bits, so this movement also tests the longer form of a signed
  // number.
  first.Event(1, BackendEvent{.Type = Kind::MouseMove, .Dx = -70000, .Dy = 3});
  first.Event(40,
              BackendEvent{.Type = Kind::MouseButtonDown, .Button = platform::MouseButton::Right});
  first.Event(40, BackendEvent{.Type = Kind::FocusGained});
  first.AnswerChanged(40, Answer::DisplayLost, true);
  // The numbers of different record kinds do not share one count: 37 may follow an event at 40,
  // and the end at frame 61 follows events at 1000.
  first.Second(37);
  first.Hash(60, SomeWorld());
  std::vector<uint8_t> one = first.Bytes();
  // Empties the bytes but keeps the encoder, whose place in the run must carry over: events are
  // stored by their distance from the one before, also across the border of two chunks.
  first.Bytes().clear();
  first.Event(1000, BackendEvent{.Type = Kind::KeyUp, .Key = platform::Key::LeftAlt});
  first.Event(1000, BackendEvent{.Type = Kind::Close});
  // Without the end record the file is what a run that was broken off leaves.
  if (complete) first.End(61, 1);
  return {EncodePrefix(), EncodeChunk(EncodeHeader(SmallHeader())), EncodeChunk(one),
          EncodeChunk(first.Bytes())};
}

TEST(ReplayFormat, ReadsBackEveryRecordAsWritten) {
  const ParsedReplay parsed = ParseReplay(Cat(Chunks()));
  ASSERT_TRUE(parsed.Contents) << parsed.Fault;
  const Replay& replay = *parsed.Contents;
  EXPECT_EQ(replay.Header.ProgramVersion, "1.0.0");
  EXPECT_EQ(replay.Header.TerrainWidth, 640);
  EXPECT_EQ(replay.Header.TerrainHash, 0x0123456789ABCDEFULL);
  EXPECT_FALSE(replay.Header.TerrainEmbedded);
  EXPECT_TRUE(replay.Complete);
  // Comes from the end record; the last hash is for frame 60.
  EXPECT_EQ(replay.LastFrame, 61u);
  EXPECT_EQ(replay.Hashes, 1);

  using Type = ReplayRecord::Type;
  // Eleven records: eight from the first chunk and three from the second, in the order written.
  // The indexes below run on across the chunks, so record 9 is the Close of the second one. The
  // header is not among them.
  const std::vector<std::pair<Type, uint32_t>> expected = {
      {Type::Answer, 0},   {Type::Event, 1},    {Type::Event, 1},   {Type::Event, 40},
      {Type::Event, 40},   {Type::Answer, 40},  {Type::Second, 37}, {Type::Hash, 60},
      {Type::Event, 1000}, {Type::Event, 1000}, {Type::End, 61}};
  ASSERT_EQ(replay.Records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(replay.Records[i].What, expected[i].first) << "record " << i;
    EXPECT_EQ(replay.Records[i].At, expected[i].second) << "record " << i;
  }
  EXPECT_FALSE(replay.Records[0].Value);
  EXPECT_EQ(replay.Records[1].Event.Key, platform::Key::LeftAlt);
  EXPECT_EQ(replay.Records[2].Event.Dx, -70000);
  EXPECT_EQ(replay.Records[2].Event.Dy, 3);
  EXPECT_EQ(replay.Records[3].Event.Button, platform::MouseButton::Right);
  EXPECT_EQ(replay.Records[4].Event.Type, Kind::FocusGained);
  EXPECT_EQ(replay.Records[5].Which, Answer::DisplayLost);
  EXPECT_EQ(replay.Records[7].World, SomeWorld());
  EXPECT_EQ(replay.Records[9].Event.Type, Kind::Close);
  EXPECT_EQ(replay.Records[10].Status, 1);
}

TEST(ReplayFormat, FramesWithoutInputCostNothingAndAMovementThreeBytes) {
  RecordEncoder records;
  records.Event(2, BackendEvent{.Type = Kind::MouseMove, .Dx = 5, .Dy = -4});
  // The first byte holds the kind together with the short distance of 2 pumps, and each axis takes
  // one byte.
  EXPECT_EQ(records.Bytes().size(), 3u);
  // A thousand pumps later: a longer pump delta, and nothing for the pumps between.
  records.Event(1002, BackendEvent{.Type = Kind::KeyDown, .Key = platform::Key::Q});
  // 1000 pumps no longer fit in the first byte. They take two more bytes, as seven bits reach only
  // to 127, and the key's number is the fourth.
  EXPECT_EQ(records.Bytes().size(), 3u + 4u);
  // Repeats and movements of nothing change nothing, so they are not kept.
  records.Event(1003, BackendEvent{.Type = Kind::KeyDown, .Key = platform::Key::Q, .Repeat = true});
  records.Event(1003, BackendEvent{.Type = Kind::MouseMove});
  // Still 3 + 4 bytes: neither the repeat nor the movement of 0, 0 was written.
  EXPECT_EQ(records.Bytes().size(), 7u);
}

TEST(ReplayFormat, AFileCutShortAtAChunkReadsUpToItsLastFrame) {
  std::vector<std::vector<uint8_t>> chunks = Chunks(false);
  // Drops the whole second chunk, so the file stops cleanly after the first one. The last thing
  // known is then the hash of frame 60, which gives LastFrame.
  chunks.pop_back();
  const ParsedReplay parsed = ParseReplay(Cat(chunks));
  ASSERT_TRUE(parsed.Contents) << parsed.Fault;
  EXPECT_FALSE(parsed.Contents->Complete);
  EXPECT_EQ(parsed.Contents->LastFrame, 60u);
}

// The bytes of a file with one chunk's payload replaced.
std::vector<uint8_t> WithStream(std::vector<uint8_t> payload) {
  // The checksum is made from the payload given, so a wrong record gets past the chunk's checks
  // and is refused for what it says.
  return Cat({EncodePrefix(), EncodeChunk(EncodeHeader(SmallHeader())), EncodeChunk(payload)});
}

// The edit runs before the chunk is made, so the checksum fits the changed header and the header's
// own checks are reached.
std::vector<uint8_t> WithHeader(const std::function<void(std::vector<uint8_t>&)>& edit) {
  std::vector<uint8_t> header = EncodeHeader(SmallHeader());
  edit(header);
  return Cat({EncodePrefix(), EncodeChunk(header)});
}

TEST(ReplayFormat, RefusesBadFilesWithWordsThatSayWhatIsWrong) {
  const std::vector<uint8_t> good = Cat(Chunks());
  std::vector<uint8_t> garbage(1 << 20);
  // The seed is fixed and the generator's sequence is set by the standard, so the garbage is the
  // same in every run.
  std::mt19937 random(22);
  for (uint8_t& byte : garbage) byte = static_cast<uint8_t>(random());

  const struct {
    const char* Name;
    std::vector<uint8_t> File;
    const char* Fault;
  } cases[] = {
      {"empty", {}, "it is too short to be a replay (0 bytes)"},
      {"a megabyte of garbage", garbage, "it is not a Skarrow replay"},
      {"a PNG", Cat({{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, std::vector<uint8_t>(8)}),
       "it is not a Skarrow replay"},
      {"another version",
       [&] {
         // Each of these cases changes its own copy, so good stays whole for the next one. Byte 8
         // is the low byte of the format version.
         auto f = good;
         f[8] = 2;
         return f;
       }(),
       "it is a replay of format version 2, and this program reads version 1"},
      {"a reserved word set",
       [&] {
         auto f = good;
         f[12] = 1;
         return f;
       }(),
       "its reserved word at byte 12 is not 0"},
      {"only the prefix", EncodePrefix(), "it has no header"},
      {"ends inside a chunk's head",
       [&] {
         auto f = EncodePrefix();
         // The prefix takes 16 bytes, so this leaves 4 bytes of the first chunk's head.
         f.resize(20);
         return f;
       }(),
       "it ends inside the head of a chunk at byte 16"},
      {"a length beyond the file",
       [&] {
         auto f = good;
         // The chunk's length is stored low byte first: 0xFF + 0x7F * 256 = 32767.
         f[16] = 0xFF;
         f[17] = 0x7F;
         return f;
       }(),
       "its chunk at byte 16 declares 32767 bytes, but the file ends"},
      {"a length beyond any chunk",
       [&] {
         auto f = good;
         // Sets the top byte of the length, which makes it more than two thousand million. That is
         // beyond the file's end too, so the words expected here also show that the limit on a
         // chunk is checked first.
         f[19] = 0x7F;
         return f;
       }(),
       "bytes, more than a chunk may hold"},
      {"a damaged byte",
       [&] {
         auto f = good;
         // Flipping a bit is sure to change the byte, whatever it held. The length stays as it
         // was, so the checksum is what fails.
         f[30] ^= 0x40;
         return f;
       }(),
       "its chunk at byte 16 is damaged (its checksum does not match)"},
      {"a terrain of no size", WithHeader([](auto& h) { h[6] = h[7] = h[8] = h[9] = 0; }),
       "its header gives the terrain a size of 0 x 0"},
      {"a bad terrain flag", WithHeader([](auto& h) { h.back() = 7; }),
       "its header's terrain flag is 7, not 0 or 1"},
      {"an embedded terrain of no bytes", WithHeader([](auto& h) {
         // The flag is the header's last byte and has to be set before the insert, after which
         // back() would be another byte. The zeros that follow are read as the terrain's length.
         h.back() = 1;
         h.insert(h.end(), 8, 0);
       }),
       "its embedded terrain declares 0 bytes"},
      {"an unknown record", WithStream({0xE5}), "it has a record of unknown type 0xE5 at byte"},
      {"a record cut at its chunk's end", WithStream({0x10}), "a key's number at byte"},
      {"a key that no key has", WithStream({0x10, static_cast<uint8_t>(platform::kKeyCount)}),
       "which no key has"},
      {"an overlong number", WithStream({0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       "is not a 32-bit number"},
      {"a hash out of turn",
       [] {
         // Hashes are due every 60 frames, beginning with frame 60. The encoder writes 120 without
         // complaint; keeping the order is checked by the reader.
         RecordEncoder records;
         records.Hash(120, SomeWorld());
         return WithStream(records.Bytes());
       }(),
       "is for frame 120, where the hash of frame 60 was due"},
      {"records after the end",
       [] {
         // The encoder also takes a record after the end, so the reader has to be the one to
         // refuse it.
         RecordEncoder records;
         records.End(5, 0);
         records.Second(6);
         return WithStream(records.Bytes());
       }(),
       "it has records after its end record"},
  };
  for (const auto& bad : cases) {
    const ParsedReplay parsed = ParseReplay(bad.File);
    EXPECT_FALSE(parsed.Contents) << bad.Name;
    // Looks for the words anywhere in the fault, so a case can leave out parts such as the byte's
    // place.
    EXPECT_NE(parsed.Fault.find(bad.Fault), std::string::npos)
        << bad.Name << ": the fault reads \"" << parsed.Fault << "\"";
  }
}

}  // namespace
}  // namespace skarrow::replay

namespace skarrow::replay {
namespace {

// A controller's events read back as written; a record naming a control no controller has is
// refused.
TEST(ReplayFormat, ControllerEventsReadBackAndBadOnesAreRefused) {
  using platform::PadAxis;
  using platform::PadButton;
  // The axis values are the two ends of the signed 16-bit range, and controller 70000 needs more
  // than 16 bits, so a number cut short would show.
  const std::vector<BackendEvent> events = {
      {.Type = Kind::PadButtonDown, .Pad = 3, .PadControl = PadButton::DpadRight},
      {.Type = Kind::PadButtonUp, .Pad = 3, .PadControl = PadButton::South},
      {.Type = Kind::PadAxisMotion, .Pad = 0, .Axis = PadAxis::RightTrigger, .AxisValue = 32767},
      {.Type = Kind::PadAxisMotion, .Pad = 70000, .Axis = PadAxis::LeftY, .AxisValue = -32768},
      {.Type = Kind::PadRemoved, .Pad = 3},
  };
  auto file = [](const std::vector<uint8_t>& records) {
    return Cat({EncodePrefix(), EncodeChunk(EncodeHeader(SmallHeader())), EncodeChunk(records)});
  };
  RecordEncoder encoder;
  // All of them fall in pump 2, so the events after the first are stored at a distance of 0.
  for (const BackendEvent& event : events) encoder.Event(2, event);
  encoder.End(1, 0);
  const ParsedReplay parsed = ParseReplay(file(encoder.Bytes()));
  ASSERT_TRUE(parsed.Contents) << parsed.Fault;
  // One more than the events, for the end record.
  ASSERT_EQ(parsed.Contents->Records.size(), events.size() + 1);
  for (size_t i = 0; i < events.size(); ++i) {
    const BackendEvent& read = parsed.Contents->Records[i].Event;
    EXPECT_EQ(read.Type, events[i].Type) << i;
    EXPECT_EQ(read.Pad, events[i].Pad) << i;
    EXPECT_EQ(read.AxisValue, events[i].AxisValue) << i;
    // A record holds just the fields its kind uses. The axis is compared for movements alone, and
    // the button below is left out for movements and removals.
    if (read.Type == Kind::PadAxisMotion) {
      EXPECT_EQ(read.Axis, events[i].Axis) << i;
    }
    if (read.Type != Kind::PadAxisMotion && read.Type != Kind::PadRemoved) {
      EXPECT_EQ(read.PadControl, events[i].PadControl) << i;
    }
  }
  // tag 0x02 (a controller's record two pumps on), then its kind, number and payload.
  const std::pair<std::vector<uint8_t>, std::string> bad[] = {
      {{0x02, 9, 0}, "is of unknown kind 9"},
      {{0x02, 0, 6, 15}, "names button 15"},
      {{0x02, 2, 6, 6, 0}, "names axis 6"},
      {{0x02, 2, 6, 1, 0x80, 0x80, 0x04}, "moves an axis to 32768"},
  };
  // The last row's value is 0x80, 0x80, 0x04 in groups of seven bits, lowest first: 4 * 16384 =
  // 65536. Signed numbers are stored doubled, so this is 32768, one more than an axis can reach.
  for (const auto& [records, words] : bad) {
    const ParsedReplay refused = ParseReplay(file(records));
    EXPECT_FALSE(refused.Contents);
    EXPECT_NE(refused.Fault.find(words), std::string::npos) << refused.Fault;
  }
}

}  // namespace
}  // namespace skarrow::replay

namespace skarrow::replay {
namespace {

// A run's own controls read back as written, a file without them plays under the game's own,
// and a controls' record that names what no key or button is, or comes late, is refused.
TEST(ReplayFormat, ControlsReadBackAndBadOnesAreRefused) {
  using platform::Key;
  using platform::PadButton;
  auto file = [](const std::vector<uint8_t>& records) {
    return Cat({EncodePrefix(), EncodeChunk(EncodeHeader(SmallHeader())), EncodeChunk(records)});
  };
  // Starts from the game's own controls and changes some, so that a reader which ignored the
  // record and kept the defaults would fail.
  Bindings keys = DefaultBindings();
  keys[static_cast<size_t>(Action::Fire)] = {Key::Space, Key::Pause};
  // An action with no key at all must come back empty and not fall back to its default.
  keys[static_cast<size_t>(Action::Push)] = {};
  PadBindings pad = DefaultPadBindings();
  pad.Actions[static_cast<size_t>(Action::Mute)] = {PadButton::Guide, PadButton::LeftStickDown};
  pad.Build = {};
  RecordEncoder encoder;
  // Has to come before the first event, since the reader accepts controls as the first record and
  // nowhere else.
  encoder.Controls(keys, pad);
  encoder.Event(1, BackendEvent{.Type = Kind::KeyDown, .Key = Key::Space});
  encoder.End(1, 0);
  const ParsedReplay parsed = ParseReplay(file(encoder.Bytes()));
  ASSERT_TRUE(parsed.Contents) << parsed.Fault;
  EXPECT_EQ(parsed.Contents->Keys, keys);
  EXPECT_EQ(parsed.Contents->Pad, pad);
  // The event and the end; the controls went into Keys and Pad instead.
  EXPECT_EQ(parsed.Contents->Records.size(), 2u) << "the controls are no record to replay";

  const ParsedReplay plain = ParseReplay(Cat(Chunks()));
  ASSERT_TRUE(plain.Contents) << plain.Fault;
  // Without a controls' record the reader fills in the defaults, so Keys and Pad can be used
  // without asking whether the file had one.
  EXPECT_EQ(plain.Contents->Keys, DefaultBindings());
  EXPECT_EQ(plain.Contents->Pad, DefaultPadBindings());

  // A record of an older game's fewer actions: the ones it does not reach keep their own.
  const ParsedReplay older = ParseReplay(file({0xF3, 0, 1, 1, 0, 0, 0, 0}));
  ASSERT_TRUE(older.Contents) << older.Fault;
  // The bytes above bind one action to one key, number 0, which is Key::A. Action 1 lies past that
  // count and so keeps its default.
  EXPECT_EQ(older.Contents->Keys[0], platform::KeySet{Key::A});
  EXPECT_EQ(older.Contents->Keys[1], DefaultBindings()[1]);

  // Numbers start at 0, so the count itself is the smallest number that no key or button has.
  const uint8_t noKey = platform::kKeyCount, noButton = platform::kPadButtonCount;
  const std::pair<std::vector<uint8_t>, std::string> bad[] = {
      {{0xF1, 1, 0xF3, 0, 0, 0, 0}, "is not the replay's first record"},
      {{0xF3, 0, 0, 0, 0, 0xF3, 0, 0, 0, 0}, "is not the replay's first record"},
      {{0xF3, 5, 0, 0, 0}, "is for frame 5, not the start"},
      {{0xF3, 0, kActionCount + 1, 0, 0},
       "binds " + std::to_string(kActionCount + 1) + " actions, and this program has " +
           std::to_string(kActionCount)},
      {{0xF3, 0, 1, 1, noKey, 0, 0, 0}, "names key " + std::to_string(noKey) + ", which none has"},
      {{0xF3, 0, 0, 1, noButton, 0}, "names button " + std::to_string(noButton) + ", which none"},
      {{0xF3, 0, 2, 0, 0}, "runs past the end of its chunk"},
  };
  // The first two rows break the same rule in two ways: another record stands before the controls,
  // or a second controls' record follows the first. The last row declares two actions, but its
  // chunk ends before their sets do.
  for (const auto& [records, words] : bad) {
    const ParsedReplay refused = ParseReplay(file(records));
    EXPECT_FALSE(refused.Contents) << words;
    EXPECT_NE(refused.Fault.find(words), std::string::npos) << refused.Fault;
  }
}

}  // namespace
}  // namespace skarrow::replay
