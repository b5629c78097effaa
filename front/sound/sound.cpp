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

constexpr float kHalfView = platform::Screen::kWidth / 2.0f;

float ViewCentreX(const Camera& camera) { return static_cast<float>(camera.X) + kHalfView; }

// Places across the view from -1 (its left edge) to 1 (its right), beyond it held at the edge.
float PanAcrossView(const Camera& camera, float x) {
  return std::clamp((x - ViewCentreX(camera)) / kHalfView, -1.0f, 1.0f);
}

float FountainLevel(const Camera& camera) {
  const float dx = ViewCentreX(camera) - kFountainX;
  const float dy = static_cast<float>(camera.Y) + platform::Screen::kHeight / 2.0f - kFountainY;
  const float distance = std::sqrt(dx * dx + dy * dy);
  return std::clamp((kFountainFar - distance) / (kFountainFar - kFountainNear), 0.0f, 1.0f);
}

// The pool's count for following the shells. A library that cannot be bound has none to give,
// and that is the frame's business, not the sound's: no shells are followed then.
int32_t LiveParticles(GameLibrary& game) {
  try {
    return game.ReturnParticlesUsed();
  } catch (const platform::RuntimeError& error) {
    if (!IsBindFailure(error)) throw;
    return -1;
  }
}

}  // namespace

Sound::Sound(platform::Platform& platform, platform::Host& host, SoundSettings settings)
    : platform_(platform),
      host_(host),
      settings_(settings),
      volume_(std::clamp(settings.Volume, 0, 100)),
      muted_(settings.Muted) {}

Sound::~Sound() { Close(); }

void Sound::Open() {
  if (output_) return;
  mixer_ = std::make_unique<Mixer>();
  platform::AudioOpening opening = platform_.OpenAudio(*mixer_);
  output_ = std::move(opening.Output);
  if (!output_) {
    mixer_.reset();
    if (!opening.Failure.empty()) host_.WriteErrorLine("Skarrow: no sound: " + opening.Failure);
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

void Sound::BeforeFrame(const Controls& controls, const Emitters& emitters,
                        const Camera& camera) {
  if (!output_) return;
  heard_ = FrameSounds{};
  heard_.Jumped = controls.JumpRequested;
  heard_.Digging = controls.LeftButton;
  heard_.Building = controls.RightButton;
  heard_.Pushing = controls.Push;
  if (settings_.Fountain && emitters.FountainOn != 0) heard_.Fountain = FountainLevel(camera);
}

void Sound::AfterStep(const Emitters& emitters, const Camera& camera, const Player& player) {
  if (!output_) return;
  const Shells::Blasts blasts = shells_.AfterStep(emitters.Pool);
  heard_.Craters = blasts.Count;
  if (blasts.Count > 0) heard_.CraterPan = PanAcrossView(camera, blasts.MeanX);
  speedBeforeMove_ = player.VY;
}

void Sound::AfterMove(const Player& player, GameLibrary& game) {
  if (!output_) return;
  // The ground turns a fall into a small bounce upwards.
  if (speedBeforeMove_ > kLandingSpeed && player.VY < 0) heard_.Landing = speedBeforeMove_;
  liveBeforeFire_ = LiveParticles(game);
}

void Sound::AfterFire(const Emitters& emitters, GameLibrary& game) {
  if (!output_) return;
  if (liveBeforeFire_ >= 0) {
    const int32_t liveAfter = LiveParticles(game);
    shells_.Fired(emitters.FreeSlots, emitters.Pool, liveBeforeFire_, liveAfter);
    heard_.Shots = std::max(0, liveAfter - liveBeforeFire_);
  }
  mixer_->Post(heard_);
  if (output_->Stopped()) NoteStop();
}

void Sound::Apply(const SoundPresses& presses) {
  if (!output_) return;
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
  host_.WriteErrorLine("Skarrow: the sound stopped: the sound device failed or was removed");
}

}  // namespace skarrow::sound
