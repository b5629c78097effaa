// Sound: owns the effects, the mixer and the device, the volume, and what the frame's steps did,
// gathered into one record for the mixer once a frame. Without a device it does nothing at all,
// so the game runs exactly as it would without sound.
#pragma once

#include <cstdint>
#include <memory>

#include "emitters.h"
#include "game_library.h"
#include "input.h"
#include "mixer.h"
#include "platform/platform.h"
#include "player.h"
#include "shells.h"

namespace skarrow::sound {

struct SoundSettings {
  int32_t Volume = 80;  // 0 to 100
  bool Muted = false;
  bool Fountain = true;  // the fountain's soft hiss
};

class Sound {
 public:
  Sound(platform::Platform& platform, platform::Host& host, SoundSettings settings = {});
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Opens the device and makes the effects for it. Without one the game plays silently; a
  // device that fails says why in one line on standard error.
  void Open();
  // Stops the device; nothing more is heard.
  void Close();
  bool Listening() const { return output_ != nullptr; }

  // The frame's steps, each at its place in the frame.
  // Before the controls are taken: what is held, the jump asked for, the fountain.
  void BeforeFrame(const Controls& controls, const Emitters& emitters, const Camera& camera);
  // After AdvancePState: the shells that blew up, placed across the view.
  void AfterStep(const Emitters& emitters, const Camera& camera, const Player& player);
  // After MovePlayer: the landing.
  void AfterMove(const Player& player, GameLibrary& game);
  // After the weapon: its shots; then the frame's record goes to the mixer.
  void AfterFire(const Emitters& emitters, GameLibrary& game);
  // The world started again: the shells in flight went with its pool.
  void ForgetShells() { shells_ = Shells{}; }

  int32_t Volume() const { return volume_; }
  bool Muted() const { return muted_; }
  // The presses of the sound's keys: a tenth down or up (either unmutes), mute or unmute.
  void Apply(const SoundPresses& presses);

 private:
  void ApplyVolume();
  void NoteStop();

  platform::Platform& platform_;
  platform::Host& host_;
  SoundSettings settings_;
  int32_t volume_;
  bool muted_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<platform::AudioOutput> output_;  // closed before the mixer goes
  Shells shells_;
  FrameSounds heard_;
  float speedBeforeMove_ = 0;
  int32_t liveBeforeFire_ = 0;
};

}  // namespace skarrow::sound
