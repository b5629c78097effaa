// The mixer: the mailbox on the frame's side, voices, loops and the limiter on the device's.
#include "mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skarrow::sound {

namespace {

constexpr double kRate = platform::kAudioRate;
constexpr uint64_t Frames(double seconds) { return static_cast<uint64_t>(seconds * kRate); }

// Shots and craters that come faster than this gather into the next voice, which sounds the
// bigger for it: a hundred craters in one step make one big blast, not a hundred voices.
constexpr uint64_t kBurstGap = Frames(0.045);
constexpr uint64_t kCraterGap = Frames(0.035);
// A game that posts no frame for this long (paused by a lost display, or ended) lets its loops
// fall silent instead of holding them.
constexpr uint64_t kStale = Frames(0.15);
// Gains glide over about 10 ms, so that starts and stops do not click.
constexpr float kGlide = static_cast<float>(1.0 / (0.010 * kRate));
// The limiter holds the peaks at this level and lets go over about 50 ms.
constexpr float kCeiling = 0.9f;
constexpr float kRelease = static_cast<float>(1.0 / (0.050 * kRate));
constexpr float kFixed = 256.0f;  // the mailbox's fixed-point scale

// The loops' levels at full gain, by loop index (dig, build, push, fountain).
constexpr std::array<float, kLoopCount> kLoopLevels = {0.55f, 0.45f, 0.6f, 0.3f};

uint32_t LoopBit(Effect loop) { return 1U << (Index(loop) - Index(kFirstLoop)); }

float Glide(float value, float target) {
  if (value < target) return std::min(target, value + kGlide);
  return std::max(target, value - kGlide);
}

}  // namespace

Mixer::Mixer() = default;

void Mixer::SetEffects(EffectBank effects) {
  if (ready_.load()) return;
  effects_ = std::move(effects);
  ready_.store(true, std::memory_order_release);
}

void Mixer::Post(const FrameSounds& heard) {
  Mailbox& box = mailbox_;
  if (heard.Shots > 0) box.Shots.fetch_add(static_cast<uint32_t>(heard.Shots));
  if (heard.Craters > 0) {
    const float pan = std::clamp(heard.CraterPan, -1.0f, 1.0f);
    box.CraterPanSum.fetch_add(static_cast<int32_t>(std::lround(pan * kFixed)) *
                               std::min(heard.Craters, 1 << 16));
    box.Craters.fetch_add(static_cast<uint32_t>(heard.Craters));
  }
  if (heard.Jumped) box.Jumps.fetch_add(1);
  if (heard.Landing > 0) {
    const auto speed = static_cast<uint32_t>(std::min(heard.Landing, 1000.0f) * kFixed);
    uint32_t seen = box.Landing.load();
    while (speed > seen && !box.Landing.compare_exchange_weak(seen, speed)) {
    }
  }
  uint32_t held = 0;
  if (heard.Digging) held |= LoopBit(Effect::Dig);
  if (heard.Building) held |= LoopBit(Effect::Build);
  if (heard.Pushing) held |= LoopBit(Effect::Push);
  if (heard.Fountain > 0) held |= LoopBit(Effect::Fountain);
  box.Held.store(held);
  box.Fountain.store(static_cast<uint32_t>(std::clamp(heard.Fountain, 0.0f, 1.0f) * kFixed));
  box.Frames.fetch_add(1);
}

void Mixer::SetGain(float gain) { mailbox_.Gain.store(std::clamp(gain, 0.0f, 1.0f)); }

void Mixer::Tick() { mailbox_.Ticks.fetch_add(1); }

void Mixer::Fill(float* samples, int32_t frames) {
  std::memset(samples, 0, sizeof(float) * platform::kAudioChannels * static_cast<size_t>(frames));
  if (!ready_.load(std::memory_order_acquire)) return;
  Collect();
  MixVoices(samples, frames);
  MixLoops(samples, frames);
  Limit(samples, frames);
  now_ += static_cast<uint64_t>(frames);
}

// Takes what the frames posted since the last pull and starts its voices.
void Mixer::Collect() {
  Mailbox& box = mailbox_;
  pendingShots_ += box.Shots.exchange(0);
  pendingCraters_ += box.Craters.exchange(0);
  pendingPanSum_ += box.CraterPanSum.exchange(0);
  const int64_t now = static_cast<int64_t>(now_);

  if (pendingShots_ > 0 && now - lastBurst_ >= static_cast<int64_t>(kBurstGap)) {
    Start(Effect::Burst, std::min(1.0f, 0.8f + 0.1f * std::log2(float(pendingShots_))), 0);
    pendingShots_ = 0;
    lastBurst_ = now;
  }
  if (pendingCraters_ > 0 && now - lastCrater_ >= static_cast<int64_t>(kCraterGap)) {
    // Bigger gatherings sound deeper, longer and a little louder, up to a bound.
    const float size = std::log2(1.0f + float(pendingCraters_));
    const float pan = static_cast<float>(pendingPanSum_) / kFixed / float(pendingCraters_);
    Start(pendingCraters_ >= 6 ? Effect::BigCrater : Effect::Crater,
          std::min(1.0f, 0.55f + 0.15f * size), pan, 1.0 / (1.0 + 0.1 * size));
    pendingCraters_ = 0;
    pendingPanSum_ = 0;
    lastCrater_ = now;
  }
  if (box.Jumps.exchange(0) > 0) Start(Effect::Jump, 1, 0);
  if (const uint32_t landing = box.Landing.exchange(0); landing > 0) {
    const float speed = static_cast<float>(landing) / kFixed;
    Start(Effect::Landing, std::clamp((speed - 1.5f) / 5.0f, 0.25f, 1.0f), 0);
  }
  if (box.Ticks.exchange(0) > 0) Start(Effect::Tick, 1, 0);

  if (const uint32_t posted = box.Frames.load(); posted != lastFrames_) {
    lastFrames_ = posted;
    framesChangedAt_ = now_;
  }
  const bool stale = now_ - framesChangedAt_ > kStale;
  const uint32_t held = stale ? 0 : box.Held.load();
  const float fountain = static_cast<float>(box.Fountain.load()) / kFixed;
  for (size_t loop = 0; loop < kLoopCount; ++loop) {
    const bool on = (held >> loop & 1U) != 0;
    const bool isFountain = loop == Index(Effect::Fountain) - Index(kFirstLoop);
    loops_[loop].Target = on ? kLoopLevels[loop] * (isFountain ? fountain : 1.0f) : 0.0f;
  }
}

void Mixer::Start(Effect effect, float gain, float pan, double step) {
  Voice* chosen = &voices_[0];
  double nearestEnd = -1;
  for (Voice& voice : voices_) {
    if (!voice.Clip) {
      chosen = &voice;
      break;
    }
    const double done = voice.Position / static_cast<double>(voice.Clip->size());
    if (done > nearestEnd) {
      nearestEnd = done;
      chosen = &voice;
    }
  }
  pan = std::clamp(pan, -1.0f, 1.0f);
  *chosen = Voice{&effects_[Index(effect)], 0, step, gain * std::min(1.0f, 1.0f - pan),
                  gain * std::min(1.0f, 1.0f + pan)};
}

void Mixer::MixVoices(float* samples, int32_t frames) {
  for (Voice& voice : voices_) {
    if (!voice.Clip) continue;
    const std::vector<float>& clip = *voice.Clip;
    for (int32_t i = 0; i < frames; ++i) {
      const auto at = static_cast<size_t>(voice.Position);
      if (at + 1 >= clip.size()) {
        voice.Clip = nullptr;
        break;
      }
      const float fraction = static_cast<float>(voice.Position - static_cast<double>(at));
      const float sample = clip[at] + (clip[at + 1] - clip[at]) * fraction;
      samples[2 * i] += sample * voice.Left;
      samples[2 * i + 1] += sample * voice.Right;
      voice.Position += voice.Step;
    }
  }
}

void Mixer::MixLoops(float* samples, int32_t frames) {
  for (size_t index = 0; index < kLoopCount; ++index) {
    Loop& loop = loops_[index];
    if (loop.Gain == 0 && loop.Target == 0) continue;
    const std::vector<float>& clip = effects_[Index(kFirstLoop) + index];
    for (int32_t i = 0; i < frames; ++i) {
      loop.Gain = Glide(loop.Gain, loop.Target);
      const float sample = clip[loop.Position] * loop.Gain;
      samples[2 * i] += sample;
      samples[2 * i + 1] += sample;
      if (++loop.Position == clip.size()) loop.Position = 0;
    }
  }
}

// The master gain, then a peak limiter: it cuts at once when a peak would pass the ceiling and
// recovers slowly, so that many sounds together are as loud as the device allows and no louder.
void Mixer::Limit(float* samples, int32_t frames) {
  const float target = mailbox_.Gain.load();
  for (int32_t i = 0; i < frames; ++i) {
    gain_ = Glide(gain_, target);
    float& left = samples[2 * i];
    float& right = samples[2 * i + 1];
    left *= gain_;
    right *= gain_;
    const float peak = std::max(std::abs(left), std::abs(right));
    const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
    limiter_ = std::min(needed, limiter_ + (1.0f - limiter_) * kRelease);
    left = std::clamp(left * limiter_, -1.0f, 1.0f);
    right = std::clamp(right * limiter_, -1.0f, 1.0f);
  }
}

}  // namespace skarrow::sound
