// The sound's parts on their own: the synthesised effects, the mixer's voices, loops and limiter,
// the mailbox between two threads, and the shells followed through a pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

#include "sound/effects.h"
#include "sound/mixer.h"
#include "sound/shells.h"

namespace skarrow::sound {
namespace {

constexpr int32_t kRate = platform::kAudioRate;
constexpr int32_t kPull = 512;

const EffectBank& Effects() {
  static const EffectBank bank = SynthesizeEffects();
  return bank;
}

struct Level {
  float Peak = 0;
  double Energy = 0;  // the sum of squares over both channels
  float PeakLeft = 0;
  float PeakRight = 0;
};

Level Measure(const std::vector<float>& samples) {
  Level level;
  for (size_t i = 0; i < samples.size(); ++i) {
    const float magnitude = std::abs(samples[i]);
    level.Peak = std::max(level.Peak, magnitude);
    (i % 2 == 0 ? level.PeakLeft : level.PeakRight) =
        std::max(i % 2 == 0 ? level.PeakLeft : level.PeakRight, magnitude);
    level.Energy += double(samples[i]) * samples[i];
  }
  return level;
}

// The mixer's output over seconds, pulled as a device would.
std::vector<float> Play(Mixer& mixer, double seconds) {
  const auto frames = static_cast<int32_t>(seconds * kRate);
  std::vector<float> samples(static_cast<size_t>(frames) * 2);
  for (int32_t at = 0; at < frames; at += kPull) {
    mixer.Fill(samples.data() + 2 * at, std::min(kPull, frames - at));
  }
  return samples;
}

std::unique_ptr<Mixer> LoudMixer() {
  auto mixer = std::make_unique<Mixer>();
  mixer->SetEffects(Effects());
  mixer->SetGain(1.0f);
  return mixer;
}

TEST(SoundEffects, AreTheSameEveryRunWithinRangeAndLoopWithoutAClick) {
  const EffectBank again = SynthesizeEffects();
  for (size_t effect = 0; effect < kEffectCount; ++effect) {
    SCOPED_TRACE(effect);
    const std::vector<float>& clip = Effects()[effect];
    ASSERT_GT(clip.size(), size_t{kRate / 50});
    EXPECT_EQ(clip, again[effect]);
    float peak = 0;
    float largestStep = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
      ASSERT_TRUE(std::isfinite(clip[i]));
      peak = std::max(peak, std::abs(clip[i]));
      if (i > 0) largestStep = std::max(largestStep, std::abs(clip[i] - clip[i - 1]));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.05f) << "inaudible";
    if (effect >= Index(kFirstLoop)) {
      // The seam from the last sample back to the first is no bigger a jump than the loop's own.
      EXPECT_LE(std::abs(clip.front() - clip.back()), largestStep);
    }
  }
}

TEST(SoundMixer, IsSilentUntilSomethingHappensAndAtGainZero) {
  Mixer unready;
  unready.SetGain(1.0f);
  unready.Post(FrameSounds{.Shots = 1});
  EXPECT_EQ(Measure(Play(unready, 0.1)).Peak, 0.0f) << "heard before its effects were made";

  auto mixer = LoudMixer();
  EXPECT_EQ(Measure(Play(*mixer, 0.2)).Peak, 0.0f);

  Mixer muted;
  muted.SetEffects(Effects());
  muted.SetGain(0.0f);
  FrameSounds everything{.Shots = 2, .Craters = 5, .Landing = 6, .Jumped = true,
                         .Digging = true, .Building = true, .Pushing = true, .Fountain = 1};
  for (int i = 0; i < 20; ++i) {
    muted.Post(everything);
    EXPECT_EQ(Measure(Play(muted, 0.02)).Peak, 0.0f);
  }
}

TEST(SoundMixer, AHundredCratersSoundBiggerNeverAHundredTimesLouder) {
  auto one = LoudMixer();
  one->Post(FrameSounds{.Craters = 1});
  const Level single = Measure(Play(*one, 2.0));

  auto hundred = LoudMixer();
  hundred->Post(FrameSounds{.Craters = 100});
  const Level blast = Measure(Play(*hundred, 2.0));

  EXPECT_GT(single.Peak, 0.2f);
  EXPECT_GT(blast.Energy, 2.0 * single.Energy) << "not bigger";
  EXPECT_LT(blast.Peak, 2.0f * single.Peak) << "a hundred times louder";
  EXPECT_LE(blast.Peak, 0.9f + 1e-4f);
}

TEST(SoundMixer, AFloodOfShotsAndCratersStaysWithinTheCeiling) {
  auto mixer = LoudMixer();
  float peak = 0;
  for (int frame = 0; frame < 600; ++frame) {
    mixer->Post(FrameSounds{.Shots = 2, .Craters = 40, .CraterPan = (frame % 3) - 1.0f,
                            .Jumped = frame % 7 == 0, .Pushing = true, .Fountain = 1});
    peak = std::max(peak, Measure(Play(*mixer, 128.0 / kRate)).Peak);
  }
  EXPECT_GT(peak, 0.5f);
  EXPECT_LE(peak, 0.9f + 1e-4f);
}

TEST(SoundMixer, CratersArePannedAcrossTheView) {
  auto mixer = LoudMixer();
  mixer->Post(FrameSounds{.Craters = 1, .CraterPan = -1.0f});
  const Level left = Measure(Play(*mixer, 0.5));
  EXPECT_GT(left.PeakLeft, 0.2f);
  EXPECT_EQ(left.PeakRight, 0.0f);
}

TEST(SoundMixer, HeldLoopsFollowTheFramesAndStopWithThem) {
  auto mixer = LoudMixer();
  for (int frame = 0; frame < 30; ++frame) {
    mixer->Post(FrameSounds{.Digging = true});
    Play(*mixer, 1.0 / 60);
  }
  mixer->Post(FrameSounds{.Digging = true});
  EXPECT_GT(Measure(Play(*mixer, 1.0 / 60)).Peak, 0.05f) << "digging unheard";

  // Let go: silent after the glide.
  mixer->Post(FrameSounds{});
  Play(*mixer, 0.03);
  mixer->Post(FrameSounds{});
  EXPECT_EQ(Measure(Play(*mixer, 0.05)).Peak, 0.0f);

  // Held, and then no frame comes any more (a lost display, the end of the game).
  for (int frame = 0; frame < 10; ++frame) {
    mixer->Post(FrameSounds{.Pushing = true});
    Play(*mixer, 1.0 / 60);
  }
  EXPECT_GT(Measure(Play(*mixer, 0.05)).Peak, 0.05f) << "pushing unheard";
  Play(*mixer, 0.2);
  EXPECT_EQ(Measure(Play(*mixer, 0.05)).Peak, 0.0f) << "a stopped game still pushing";
}

// Under ThreadSanitizer too: the device pulls from the moment it opens, before the effects are
// made; then the frame posts while the device pulls, and neither waits.
TEST(SoundMixer, TheFramePostsWhileTheDevicePulls) {
  auto mixer = std::make_unique<Mixer>();
  mixer->SetGain(1.0f);
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> samples(2 * kPull);
    while (!done.load()) {
      mixer->Fill(samples.data(), kPull);
      for (float sample : samples) ASSERT_LE(std::abs(sample), 1.0f);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  mixer->SetEffects(Effects());
  for (int frame = 0; frame < 20000; ++frame) {
    mixer->Post(FrameSounds{.Shots = frame % 2, .Craters = frame % 5, .Landing = 3,
                            .Jumped = frame % 11 == 0, .Digging = frame % 3 == 0});
    if (frame % 100 == 0) mixer->SetGain(float(frame % 1000) / 1000);
    if (frame % 250 == 0) mixer->Tick();
  }
  done.store(true);
  device.join();
}

Particle Record(float x, int32_t explosive, int32_t life) {
  Particle particle{};
  particle.X = x;
  particle.Explosive = explosive;
  particle.Life = life;
  return particle;
}

TEST(SoundShells, AreFollowedFromTheirShotToTheirCrater) {
  std::vector<Particle> pool(8);
  std::vector<int32_t> freeSlots = {5, 2, 7, 1, 0, 3, 4, 6};
  // The weapon's two particles took free-slot entries 1 and 2 (slots 2 and 7); slot 7's is inert.
  pool[2] = Record(40, 1, 400);
  pool[7] = Record(50, 0, 400);
  Shells shells;
  shells.Fired(freeSlots, pool, 1, 3);
  EXPECT_EQ(shells.InFlight(), 1u);

  pool[2].Life = 399;  // a step in flight
  EXPECT_EQ(shells.AfterStep(pool).Count, 0);
  pool[2].Life = 0;  // hit in the next
  pool[2].X = 123;
  const Shells::Blasts blasts = shells.AfterStep(pool);
  EXPECT_EQ(blasts.Count, 1);
  EXPECT_FLOAT_EQ(blasts.MeanX, 123);
  EXPECT_EQ(shells.InFlight(), 0u);

  // A shell that lives out its life in the air dies without a crater.
  pool[2] = Record(0, 1, 2);
  shells.Fired(freeSlots, pool, 1, 2);
  pool[2].Life = 1;
  EXPECT_EQ(shells.AfterStep(pool).Count, 0);
  pool[2].Life = 0;
  EXPECT_EQ(shells.AfterStep(pool).Count, 0);
  // One whose record changed hands is let go.
  pool[2] = Record(0, 1, 400);
  shells.Fired(freeSlots, pool, 1, 2);
  pool[2].Life = 1200;
  EXPECT_EQ(shells.AfterStep(pool).Count, 0);
  EXPECT_EQ(shells.InFlight(), 0u);
}

}  // namespace
}  // namespace skarrow::sound
