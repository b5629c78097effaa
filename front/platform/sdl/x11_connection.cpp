// The X connection under SDL's window. Kept apart from the back end because the X headers
// define names (Window, Status, None) that the platform layer uses for its own.
#include "platform/sdl/x11_connection.h"

#include <SDL_syswm.h>

#include <csetjmp>

namespace platform::sdl {

namespace {

// Xlib's handlers have no user data, so this state is the process's. It is set and read on the
// program's one thread, from inside Xlib calls and between them.
std::string failure;
// Armed while guarded steps run: where an I/O error goes instead of back into Xlib.
std::jmp_buf* guard = nullptr;

// Xlib calls the connection's exit handler once this returns, and its default one ends the
// process; inside the guarded steps the jump leaves Xlib and SDL before that.
int OnIoError(Display*) {
  if (failure.empty()) failure = "the X server closed the connection";
  if (guard) std::longjmp(*guard, 1);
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

bool OnX11(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void CatchX11Failures() {
  XSetIOErrorHandler(OnIoError);
  XSetErrorHandler(OnXError);
}

bool RunGuarded(void (*steps)(void*) noexcept, void* context) {
  std::jmp_buf jump;
  if (setjmp(jump) != 0) {
    guard = nullptr;
    return false;
  }
  guard = &jump;
  steps(context);
  guard = nullptr;
  return true;
}

void WatchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!OnX11(window, info)) return;
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
  // SDL's video start put a handler of its own in front of ours; from here on ours decides.
  XSetErrorHandler(OnXError);
}

std::string X11ConnectionFailure() { return failure; }

bool MayDrawOnGraphicsCard(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!OnX11(window, info)) return true;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

}  // namespace platform::sdl
