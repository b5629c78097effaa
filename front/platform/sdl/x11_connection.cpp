// The X connection under SDL's window. Kept apart from the back end because the X headers
// define names (Window, Status, None) that the platform layer uses for its own.
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>


namespace platform::sdl {

namespace {

// Set once, from inside an Xlib call on the program's one thread; read by the next pump.
// Xlib's handlers have no user data, so the record is the process's.
std::string failure;

int OnIoError(Display*) {
  if (failure.empty()) failure = "the X server closed the connection";
  return 0;
}

// Returning from here leaves the connection marked broken, and every later Xlib call on it
// returns at once, instead of Xlib's exit(1).
void KeepRunning(Display*, void*) {}

int OnXError(Display* display, XErrorEvent* error) {
  if (failure.empty()) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    failure = std::string("X error ") + text;
  }
  return 0;
}

}  // namespace

void WatchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
  XSetErrorHandler(OnXError);
}

std::string X11ConnectionFailure() { return failure; }

}  // namespace platform::sdl
