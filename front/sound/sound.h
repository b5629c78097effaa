// Sound: owns the effects, the mixer and the device, the volume with its keys, and what the
// frame's steps did, gathered into one record for the mixer once a frame. Without a device it
// does nothing at all, so the game runs exactly as it would without sound.
#pragma once

#include <cstdint>
#include <memory>

#include "declarations.h"
#include "mixer.h"
#include "shells.h"

namespace skarrow::sound {

struct SoundSettings {
  int32_t Volume = 80;  // 0 to 100
  bool Muted = false;
  bool Fountain = true;  // the fountain's soft hiss
};

class Sound {
 public:
  explicit Sound(SoundSettings settings = {});
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Makes the effects and opens the device. Without one the game plays silently; a device that
  // fails says why in one line on standard error.
  void Open(platform::Platform& platform, platform::Host& host);
  // Stops the device; nothing more is heard.
  void Close();
  bool Listening() const { return output_ != nullptr; }

  // The frame's steps, each at its place in the frame.
  void BeforeFrame(const State& state);  // before the input flags are taken: held controls, jump
  void AfterStep(const State& state);    // after AdvancePState: craters
  void AfterMove(State& state);          // after MovePlayer: the landing
  void AfterFire(State& state);          // after the weapon: shots; all of it to the mixer

  int32_t Volume() const { return volume_; }
  bool Muted() const { return muted_; }
  // The presses of the sound's keys: a tenth down or up (either unmutes), mute or unmute.
  void Apply(const SoundPresses& presses);

 private:
  void ApplyVolume();
  void NoteStop();

  SoundSettings settings_;
  int32_t volume_;
  bool muted_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<platform::AudioOutput> output_;  // closed before the mixer goes
  platform::Host* host_ = nullptr;
  Shells shells_;
  FrameSounds heard_;
  float speedBeforeMove_ = 0;
  int32_t liveBeforeFire_ = 0;
};

}  // namespace skarrow::sound
