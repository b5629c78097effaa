// The machine as the program sees it: one object that owns a back end and hands out the
// screen, input and host services. The program reaches the machine only through it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/runtime_error.h"
#include "platform/screen.h"

namespace platform {

class Backend;

class Platform {
 public:
  explicit Platform(std::unique_ptr<Backend> backend);
  ~Platform();

  platform::Screen& Screen();
  platform::Input& Input();
  Host& HostServices();
  // The sound device, pulling from source on its own thread (see audio.h).
  AudioOpening OpenAudio(AudioSource& source);

 private:
  std::shared_ptr<detail::Core> core_;
  platform::Screen screen_;
  platform::Input input_;
  Host host_;
};

}  // namespace platform
