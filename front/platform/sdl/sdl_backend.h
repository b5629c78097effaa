// The SDL2 back end: a borderless full-screen-desktop window, or a resizable one, with the real
// keyboard and mouse.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.h"

namespace platform {

struct WindowMode {
  bool Windowed = false;  // false: the whole desktop, borderless
  int32_t Width = 0;      // a window's first size; 0 x 0 for the largest whole-number
  int32_t Height = 0;     // multiple of 640 x 480 that fits the desktop
};

// Opens SDL's video subsystem and the window (hidden until ShowWindow).
// Throws RuntimeError when SDL cannot start or the window cannot be made.
std::unique_ptr<Backend> CreateSdlBackend(const WindowMode& mode = {});

}  // namespace platform
