// The SDL2 back end: a borderless full-screen-desktop window, or a resizable one, with the real
// keyboard and mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform {

struct WindowMode {
  bool Windowed = false;  // false: the whole desktop, borderless
  int32_t Width = 0;      // a window's first size; 0 x 0 for the largest whole-number
  int32_t Height = 0;     // multiple of 640 x 480 that fits the desktop
};

// Finds the program's folder and starts SDL's events; the display and the (hidden) window
// open with the screen. Throws RuntimeError when the folder
// cannot be found or SDL cannot start.
std::unique_ptr<Backend> CreateSdlBackend(const WindowMode& mode = {});

// The folder of the program that executableLink (a link to the running program) points to.
// Error 75 when the link cannot be read: no other folder stands in for it.
std::string FindProgramFolder(const std::string& executableLink = "/proc/self/exe");

}  // namespace platform
