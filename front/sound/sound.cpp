// Sound: the device's life, the volume, and the frame's record for the mixer.
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace skarrow::sound {

namespace {

constexpr int32_t kVolumeStep = 10;  // of 100
// A fall faster than this, stopped by the ground, is a landing; walking and standing are not.
constexpr float kLandingSpeed = 1.5f;
// The fountain, heard fully within this many pixels of the view's centre and not at all beyond
// the second distance.
constexpr float kFountainX = 320.0f;
constexpr float kFountainY = 240.0f;
constexpr float kFountainNear = 320.0f;
constexpr float kFountainFar = 1000.0f;

float ViewCentreX(const State& state) { return state.CameraX + state.ViewWidth / 2.0f; }

// Places across the view from -1 (its left edge) to 1 (its right), beyond it held at the edge.
float PanAcrossView(const State& state, float x) {
  const float half = std::max(1.0f, state.ViewWidth / 2.0f);
  return std::clamp((x - ViewCentreX(state)) / half, -1.0f, 1.0f);
}

float FountainLevel(const State& state) {
  const float dx = ViewCentreX(state) - kFountainX;
  const float dy = state.CameraY + state.ViewHeight / 2.0f - kFountainY;
  const float distance = std::sqrt(dx * dx + dy * dy);
  return std::clamp((kFountainFar - distance) / (kFountainFar - kFountainNear), 0.0f, 1.0f);
}

// The pool's count for following the shells. A library that cannot be bound has none to give,
// and that is the frame's business, not the sound's: no shells are followed then.
int32_t LiveParticles(State& state) {
  try {
    return state.Game.ReturnParticlesUsed();
  } catch (const platform::RuntimeError& error) {
    if (!IsBindFailure(error)) throw;
    return -1;
  }
}

}  // namespace

Sound::Sound(SoundSettings settings)
    : settings_(settings),
      volume_(std::clamp(settings.Volume, 0, 100)),
      muted_(settings.Muted) {}

Sound::~Sound() { Close(); }

void Sound::Open(platform::Platform& platform, platform::Host& host) {
  if (output_) return;
  host_ = &host;
  mixer_ = std::make_unique<Mixer>();
  platform::AudioOpening opening = platform.OpenAudio(*mixer_);
  output_ = std::move(opening.Output);
  if (!output_) {
    mixer_.reset();
    if (!opening.Failure.empty()) host.WriteErrorLine("Skarrow: no sound: " + opening.Failure);
    return;
  }
  // Made only for a device that plays them: the machine without one starts no slower.
  mixer_->SetEffects(SynthesizeEffects());
  ApplyVolume();
}

void Sound::Close() {
  output_.reset();
  mixer_.reset();
}

void Sound::BeforeFrame(const State& state) {
  if (!output_) return;
  heard_ = FrameSounds{};
  heard_.Jumped = state.Controls.JumpRequested;
  heard_.Digging = state.Controls.LeftButton;
  heard_.Building = state.Controls.RightButton;
  heard_.Pushing = state.Controls.Push;
  if (settings_.Fountain && state.FountainOn != 0) heard_.Fountain = FountainLevel(state);
}

void Sound::AfterStep(const State& state) {
  if (!output_) return;
  const Shells::Blasts blasts = shells_.AfterStep(state.ParticlePool);
  heard_.Craters = blasts.Count;
  if (blasts.Count > 0) heard_.CraterPan = PanAcrossView(state, blasts.MeanX);
  speedBeforeMove_ = state.PlayerVY;
}

void Sound::AfterMove(State& state) {
  if (!output_) return;
  // The ground turns a fall into a small bounce upwards.
  if (speedBeforeMove_ > kLandingSpeed && state.PlayerVY < 0) heard_.Landing = speedBeforeMove_;
  liveBeforeFire_ = LiveParticles(state);
}

void Sound::AfterFire(State& state) {
  const SoundPresses presses = state.Controls.TakeSoundPresses();
  if (!output_) return;
  if (liveBeforeFire_ >= 0) {
    const int32_t liveAfter = LiveParticles(state);
    shells_.Fired(state.FreeSlots, state.ParticlePool, liveBeforeFire_, liveAfter);
    heard_.Shots = std::max(0, liveAfter - liveBeforeFire_);
  }
  mixer_->Post(heard_);
  Apply(presses);
  if (output_->Stopped()) NoteStop();
}

void Sound::Apply(const SoundPresses& presses) {
  if (presses.VolumeDown == 0 && presses.VolumeUp == 0 && presses.Mute == 0) return;
  const int32_t steps = presses.VolumeUp - presses.VolumeDown;
  if (presses.VolumeDown > 0 || presses.VolumeUp > 0) {
    volume_ = std::clamp(volume_ + steps * kVolumeStep, 0, 100);
    muted_ = false;
  }
  if (presses.Mute % 2 != 0) muted_ = !muted_;
  ApplyVolume();
  if (mixer_ && !muted_) mixer_->Tick();
}

// Loudness follows the square of the volume, which sounds even from step to step.
void Sound::ApplyVolume() {
  if (!mixer_) return;
  const float level = muted_ ? 0.0f : static_cast<float>(volume_) / 100.0f;
  mixer_->SetGain(level * level);
}

// The device failed or went away while playing: the game plays on in silence.
void Sound::NoteStop() {
  Close();
  if (host_) host_->WriteErrorLine("Skarrow: the sound stopped: the sound device failed or was removed");
}

}  // namespace skarrow::sound
