// The headless back end's sound: no device unless the test attaches one. An attached device is
// pulled by the test itself, on the test's thread, so what it hears is the same every run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform::headless {

class HeadlessAudio {
 public:
  using Opener = std::function<AudioOpening(AudioSource&)>;

  HeadlessAudio();
  ~HeadlessAudio();

  // A device of bufferFrames a pull, pulled by Pull.
  void Attach(int32_t bufferFrames = 512);
  // Another device, opened as the program opens it (a benchmark's real one).
  void Attach(Opener open);
  // Opening fails with this reason.
  void Fail(std::string reason);
  // The attached device stops for good, as one that fails or is unplugged while playing.
  void Stop();

  // What the program's source plays next: frames x kAudioChannels floats, or nothing when no
  // pulled device is open (or it has stopped).
  std::vector<float> Pull(int32_t frames);
  bool IsOpen() const;

  // For the back end.
  AudioOpening Open(AudioSource& source);

  struct Device;  // the pulled device's state, shared by the test's side and the program's

 private:
  std::shared_ptr<Device> device_;  // the pulled device, shared with its output
  int32_t bufferFrames_ = 0;        // 0: none attached
  Opener opener_;
  std::string failure_;
};

}  // namespace platform::headless
