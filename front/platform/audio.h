// Sound output: a device that pulls stereo frames from the program's source on a thread of its
// own. The program never waits for it; a machine without one plays in silence.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Every device plays this format; the back end converts when the hardware wants another.
inline constexpr int32_t kAudioRate = 48000;  // frames a second
inline constexpr int32_t kAudioChannels = 2;  // interleaved left, right

// What a device plays. Fill runs on the device's thread, never on the program's: it must not
// block, allocate or wait for the program.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Writes frames x kAudioChannels floats, each within [-1, 1].
  virtual void Fill(float* samples, int32_t frames) = 0;
};

// An open device pulling from its source. Destroying it stops the pulls, after waiting for one
// that is running, so the source may be destroyed right after.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // The frames of one pull: the device's own latency beyond the program's.
  virtual int32_t BufferFrames() const = 0;
  // True once the device has failed or gone away; it pulls no more.
  virtual bool Stopped() const = 0;
};

// An open device, or none with the reason in words. No device and an empty reason means a
// machine that has no sound by design (the headless back end unless a test gives it one).
struct AudioOpening {
  std::unique_ptr<AudioOutput> Output;
  std::string Failure;
};

}  // namespace platform
