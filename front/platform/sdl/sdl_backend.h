// The SDL2 back end: a borderless full-screen-desktop window with the real keyboard and mouse.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace platform {

// Opens SDL's video subsystem and the window (hidden until ShowWindow).
// Throws RuntimeError when SDL cannot start or the window cannot be made.
std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace platform
