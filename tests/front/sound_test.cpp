// Sound in the running program on the headless back end, whose device the test pulls one
// frame's worth at a time: what is heard in which frame, the volume's options and keys, and
// that a machine with a device, without one or with one that fails plays the same game.
#include <gtest/gtest.h>

#include <cmath>

#include "fnv1a.h"
#include "program.h"

namespace skarrow::testing {
namespace {

constexpr int32_t kFrameAudio = platform::kAudioRate / 60;  // a frame's worth at 60 a second
constexpr int32_t kFloor = 300;
constexpr uint32_t kWhite = 0x00FFFFFF;
using platform::Key;

std::vector<uint8_t> Floor() {
  return MakeBitmap(640, 480, [](int32_t, int32_t y) { return y >= kFloor ? kWhite : 0u; });
}

double Rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float sample : samples) sum += double(sample) * sample;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::abs(sample));
  return peak;
}

// The simulation's whole state: terrain, pool, free slots, player.
uint64_t World(const State& s) {
  support::Fnv1a hash;
  hash.Bytes(s.Terrain.Grid(), s.Terrain.Bytes());
  hash.Bytes(s.Emitters.Pool.data(), sizeof s.Emitters.Pool);
  hash.Bytes(s.Emitters.FreeSlots.data(), sizeof s.Emitters.FreeSlots);
  const Player& p = s.Player;
  for (float value : {p.X, p.Y, p.VX, p.VY, p.AimAngle}) hash.Add(value);
  return hash.Hash();
}

int32_t DugCells(const State& s) {
  int32_t dug = 0;
  for (int32_t x = 0; x < 640; ++x) dug += Cell(s, x, kFloor) == 0;
  return dug;
}

class Sound : public ::testing::Test {
 protected:
  explicit Sound(Options settings = {}) : program_(Floor(), settings) {
    program_.Machine().Audio().Attach();
  }
  State& S() { return program_.Shared(); }
  // One frame and the sound it made.
  std::vector<float> Frame() {
    EXPECT_EQ(program_.Frames(1), -1) << "the process ended";
    return program_.Machine().Audio().Pull(kFrameAudio);
  }
  // Until the player has landed on the floor and the landing's thud is over.
  void Settle() {
    for (int i = 0; i < 120; ++i) Frame();
  }

  Program program_;
};

TEST_F(Sound, AShotIsHeardInItsFrameAndItsCraterInTheFrameThatBlewIt) {
  program_.Start();
  Settle();
  for (int i = 0; i < 30; ++i) EXPECT_LT(Rms(Frame()), 0.03) << "idle play is not quiet";

  // Straight up, so that the shells come down on the floor long after the burst has faded.
  S().Player.AimAngle = -90;
  S().Player.Facing = 1;
  S().Controls.Fire = true;
  int32_t live = S().Game.ReturnParticlesUsed();
  std::vector<float> fired;
  for (int i = 0; i < 10 && S().Game.ReturnParticlesUsed() == live; ++i) fired = Frame();
  ASSERT_GT(S().Game.ReturnParticlesUsed(), live) << "the weapon fired nothing";
  S().Controls.Fire = false;
  EXPECT_GT(Rms(fired), 0.1) << "the shot's frame is quiet";

  const int32_t dugBefore = DugCells(S());
  int32_t quietFrames = 0;
  for (int frame = 0; frame < 120; ++frame) {
    const std::vector<float> heard = Frame();
    if (DugCells(S()) != dugBefore) {
      EXPECT_GT(Rms(heard), 0.1) << "the crater's frame is quiet";
      EXPECT_GT(quietFrames, 20) << "no quiet between the shot and its crater";
      return;
    }
    if (Rms(heard) < 0.03) ++quietFrames;
  }
  FAIL() << "no crater";
}

TEST_F(Sound, JumpsAndLandingsAreHeard) {
  program_.Start();
  Settle();
  S().Controls.JumpRequested = true;
  EXPECT_GT(Peak(Frame()), 0.1) << "the jump";
  float landing = 0;
  for (int i = 0; i < 60; ++i) {
    const float before = S().Player.VY;
    const float peak = Peak(Frame());
    if (before > 1.5f && S().Player.VY < 0) landing = peak;
  }
  EXPECT_GT(landing, 0.1) << "the landing";
}

TEST_F(Sound, TheVolumeKeysStepOnceAPressAndMuteUntilTheVolumeChanges) {
  program_.Start();
  platform::headless::HeadlessBackend& machine = program_.Machine();
  sound::Sound& sound = S().Sound;
  auto press = [&](Key key) {
    machine.KeyDown(program_.Now() + 1, key);
    for (int i = 0; i < 3; ++i) Frame();  // held over several frames: still one step
    machine.KeyUp(program_.Now() + 1, key);
    Frame();
    Frame();
  };
  EXPECT_EQ(sound.Volume(), 80);
  press(Key::Minus);
  EXPECT_EQ(sound.Volume(), 70);
  for (int i = 0; i < 4; ++i) press(Key::Equals);
  EXPECT_EQ(sound.Volume(), 100);
  press(Key::M);
  EXPECT_TRUE(sound.Muted());
  S().Controls.Fire = true;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Peak(Frame()), 0.0f) << "muted, yet heard";
  press(Key::Minus);
  EXPECT_FALSE(sound.Muted());
  EXPECT_EQ(sound.Volume(), 90);
}

class SilentSound : public Sound, public ::testing::WithParamInterface<Options> {
 protected:
  SilentSound() : Sound(GetParam()) {}
};

TEST_P(SilentSound, PlaysNothingWhateverHappens) {
  program_.Start();
  S().Controls.Fire = true;
  S().Controls.LeftButton = true;
  S().Controls.Push = true;
  for (int i = 0; i < 120; ++i) {
    if (i % 30 == 0) S().Controls.JumpRequested = true;
    ASSERT_EQ(Peak(Frame()), 0.0f) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(MutedOrAtZero, SilentSound,
                         ::testing::Values(Options{.Muted = true}, Options{.Volume = 0}));

// What a run leaves that the sound must not change: the status, the log, the world and what
// was said on standard error.
struct Outcome {
  int32_t Status;
  std::vector<std::string> Log;
  uint64_t World;
  std::string StandardError;
};

enum class Device { None, Pulled, Failing, StopsWhilePlaying };

Outcome Play(Device device) {
  Program program(Floor());
  platform::headless::HeadlessBackend& machine = program.Machine();
  platform::headless::HeadlessAudio& audio = machine.Audio();
  if (device == Device::Failing) audio.Fail("no such device");
  if (device == Device::Pulled || device == Device::StopsWhilePlaying) audio.Attach();
  // The world is taken at a presented frame after all the script's input and before the quit,
  // while the terrain still exists.
  constexpr int32_t kWorldAtFrame = 500;
  int32_t frames = 0;
  uint64_t world = 0;
  machine.OnPresent([&](const std::vector<uint32_t>&) {
    if (++frames == 300 && device == Device::StopsWhilePlaying) audio.Stop();
    if (frames == kWorldAtFrame) world = World(program.Shared());
    audio.Pull(kFrameAudio);
  });
  // A little of everything: a jump, a walk, shots, digging and building, the push.
  machine.KeyDown(200, Key::LeftAlt);
  machine.KeyUp(260, Key::LeftAlt);
  machine.KeyDown(300, Key::LeftCtrl);
  machine.KeyUp(700, Key::LeftCtrl);
  machine.MouseButtonDown(800, platform::MouseButton::Left);
  machine.MouseButtonUp(900, platform::MouseButton::Left);
  machine.MouseButtonDown(950, platform::MouseButton::Right);
  machine.MouseButtonUp(1000, platform::MouseButton::Right);
  machine.KeyDown(1100, Key::Space);
  machine.KeyUp(1300, Key::Space);
  machine.KeyDown(3000, Key::Q);
  const int32_t status = program.Run();
  std::vector<std::string> log = program.Log();
  // The first and last lines carry the date and the time.
  if (log.size() >= 2) log = std::vector<std::string>(log.begin() + 1, log.end() - 1);
  EXPECT_GT(frames, kWorldAtFrame) << "the quit came too early";
  return Outcome{status, log, world, program.StandardError()};
}

TEST(SoundDevice, WithOrWithoutOneOrOneThatFailsTheGameIsTheSame) {
  const Outcome silent = Play(Device::None);
  ASSERT_EQ(silent.Status, 0);
  EXPECT_EQ(silent.StandardError, "");
  const std::pair<Device, std::string> cases[] = {
      {Device::Pulled, ""},
      {Device::Failing, "Skarrow: no sound: no such device\n"},
      {Device::StopsWhilePlaying,
       "Skarrow: the sound stopped: the sound device failed or was removed\n"},
  };
  for (const auto& [device, said] : cases) {
    SCOPED_TRACE(static_cast<int>(device));
    const Outcome heard = Play(device);
    EXPECT_EQ(heard.Status, silent.Status);
    EXPECT_EQ(heard.Log, silent.Log);
    EXPECT_EQ(heard.World, silent.World);
    EXPECT_EQ(heard.StandardError, said);
  }
}

}  // namespace
}  // namespace skarrow::testing
