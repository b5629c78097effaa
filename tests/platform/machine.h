// A headless machine for the platform tests: the platform object and its scripted back end.
#pragma once

#include <memory>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace platform_test {

struct Machine {
  Machine() : owned(std::make_unique<platform::headless::HeadlessBackend>()),
              backend(*owned),
              platform(std::move(owned)) {}

  platform::Screen& Screen() { return platform.Screen(); }
  platform::Host& Host() { return platform.HostServices(); }

  std::unique_ptr<platform::headless::HeadlessBackend> owned;
  platform::headless::HeadlessBackend& backend;
  platform::Platform platform;
};

}  // namespace platform_test
