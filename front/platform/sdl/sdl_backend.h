// The SDL2 back end: a borderless full-screen-desktop window with the real keyboard and mouse.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform {

// Finds the program's folder and starts SDL's events; the display and the (hidden) window
// open with the first DirectDrawCreate or ShowWindow. Throws RuntimeError when the folder
// cannot be found or SDL cannot start.
std::unique_ptr<Backend> CreateSdlBackend();

// The folder of the program that executableLink (a link to the running program) points to.
// Error 75 when the link cannot be read: no other folder stands in for it.
std::string FindProgramFolder(const std::string& executableLink = "/proc/self/exe");

}  // namespace platform
