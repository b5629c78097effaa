// The X connection under SDL's window. Kept apart from the back end because the X headers
// define names (Window, Status, None) that the platform layer uses for its own.
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>
#include <poll.h>


namespace platform::sdl {

namespace {

// Set once, from inside an Xlib call on the program's one thread; read by the next pump.
// Xlib's handlers have no user data, so the record is the process's.
std::string failure;
Display* watched = nullptr;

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
  watched = info.info.x11.display;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
  XSetErrorHandler(OnXError);
}

// Xlib notices a closed connection only when it reads, and reads only what is there: the hang-up
// is asked of the socket itself, without reading anything Xlib or SDL expect to read.
void ProbeX11Connection() {
  if (!watched || !failure.empty()) return;
  pollfd connection{ConnectionNumber(watched), POLLIN | POLLRDHUP, 0};
  if (poll(&connection, 1, 0) == 1 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
    failure = "the X server closed the connection";
  }
}

std::string X11ConnectionFailure() { return failure; }

}  // namespace platform::sdl
