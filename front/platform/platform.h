// The machine as the program sees it: one object that owns a back end and hands out the
// screen, input and host services. The program reaches the machine only through it.
#pragma once

#include <cstdint>
#include <memory>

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
  Backend& GetBackend();

 private:
  std::shared_ptr<detail::Core> core_;
  platform::Screen screen_;
  platform::Input input_;
  Host host_;
};

}  // namespace platform
