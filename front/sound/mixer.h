// The mixer: turns what the frames did into sound on the device's thread. The frame hands over
// its record through a mailbox of atomic counters, which never waits: the device takes what has
// gathered at each pull. A bounded set of voices plays the one-shots; the loops follow what is
// held; a limiter keeps the sum within the device's range.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "effects.h"
#include "platform/audio.h"

namespace skarrow::sound {

// What one frame did that can be heard. Pans run from -1 (left edge of the view) to 1 (right).
struct FrameSounds {
  int32_t Shots = 0;       // particles the weapon fired
  int32_t Craters = 0;     // shells that blew up in the step
  float CraterPan = 0;     // their mean place across the view
  float Landing = 0;       // the speed at which the player hit the ground; 0 for none
  bool Jumped = false;
  bool Digging = false;
  bool Building = false;
  bool Pushing = false;
  float Fountain = 0;      // how loud the fountain is from where the view is: 0 to 1
};

class Mixer final : public platform::AudioSource {
 public:
  // At most this many one-shots sound at once; a new one takes the place of the one nearest
  // its end.
  static constexpr int32_t kVoices = 16;

  // Silent until it has its effects, so that a device can be opened before they are made.
  Mixer();

  // --- The frame's thread. None waits for the device.
  // Once, before anything is posted.
  void SetEffects(EffectBank effects);
  void Post(const FrameSounds& heard);
  // Linear gain from 0 (silent) to 1.
  void SetGain(float gain);
  // A tick at the current gain, so that a change of volume can be heard.
  void Tick();

  // --- The device's thread.
  void Fill(float* samples, int32_t frames) override;

 private:
  struct Voice {
    const std::vector<float>* Clip = nullptr;  // none: free
    double Position = 0;                        // in the clip's frames
    double Step = 1;                            // clip frames a device frame: below 1 is deeper
    float Left = 0;
    float Right = 0;
  };
  struct Loop {
    size_t Position = 0;
    float Gain = 0;
    float Target = 0;
  };
  // The mailbox, written by the frame and emptied by the device.
  struct Mailbox {
    std::atomic<uint32_t> Shots{0};
    std::atomic<uint32_t> Craters{0};
    std::atomic<int32_t> CraterPanSum{0};  // pans in 1/256, summed over the craters
    std::atomic<uint32_t> Jumps{0};
    std::atomic<uint32_t> Landing{0};      // the hardest landing, speed in 1/256
    std::atomic<uint32_t> Ticks{0};
    std::atomic<uint32_t> Held{0};         // bits of the loops held, by loop index
    std::atomic<uint32_t> Fountain{0};     // level in 1/256
    std::atomic<uint32_t> Frames{0};       // frames posted, to notice a game that stopped
    std::atomic<float> Gain{0};
  };

  static constexpr int64_t kLongAgo = INT64_MIN / 2;

  void Collect();
  void Start(Effect effect, float gain, float pan, double step = 1.0);
  void MixVoices(float* samples, int32_t frames);
  void MixLoops(float* samples, int32_t frames);
  void Limit(float* samples, int32_t frames);

  EffectBank effects_;  // written once, before ready_; read by the device only after it
  std::atomic<bool> ready_{false};
  Mailbox mailbox_;

  // The device's own state from here on.
  std::array<Voice, kVoices> voices_{};
  std::array<Loop, kLoopCount> loops_{};
  uint64_t now_ = 0;             // device frames played
  int64_t lastBurst_ = kLongAgo;  // when the last burst and crater voices started
  int64_t lastCrater_ = kLongAgo;
  uint32_t pendingShots_ = 0;    // gathered until the next burst may start
  uint32_t pendingCraters_ = 0;
  int64_t pendingPanSum_ = 0;
  uint32_t lastFrames_ = 0;
  uint64_t framesChangedAt_ = 0;  // when the count of posted frames last moved
  float gain_ = 0;                // the master gain as it ramps towards the mailbox's
  float limiter_ = 1;
};

}  // namespace skarrow::sound
