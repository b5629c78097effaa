// The machine as the program sees it: one object that owns a back end and hands out the
// display, input and host services. The program reaches the machine only through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/runtime_error.h"

namespace platform {

class Backend;

class DirectX {
 public:
  explicit DirectX(std::shared_ptr<detail::Core> core);

  // driver: "" for the display.
  std::shared_ptr<DirectDraw> DirectDrawCreate(const std::string& driver);

 private:
  std::shared_ptr<detail::Core> core_;
};

class Platform {
 public:
  explicit Platform(std::unique_ptr<Backend> backend);
  ~Platform();

  DirectX& Dx();
  platform::Input& Input();
  Host& HostServices();
  Backend& GetBackend();
  // The sound device, pulling from source on its own thread (see audio.h).
  AudioOpening OpenAudio(AudioSource& source);

 private:
  std::shared_ptr<detail::Core> core_;
  DirectX dx_;
  platform::Input input_;
  Host host_;
};

}  // namespace platform
