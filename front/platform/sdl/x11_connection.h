// The X connection under SDL's window: its loss becomes a failure the program reports instead
// of Xlib ending the process on the spot or SDL reading the replies of a dead connection.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::sdl {

// Before SDL opens the display: replaces Xlib's handlers, which print a line and end the
// process, by ones that record what went wrong: an I/O error (the server gone, or the
// connection killed by another client) and any X error that nothing else expected (the window
// destroyed by another program, for one). One display a process.
void CatchX11Failures();

// Runs steps, calls into SDL that may talk to the X server (opening the display, making and
// showing the window, a pump, a frame), so that the connection's loss at any moment of them
// ends them at once: false, with X11ConnectionFailure() set, instead of Xlib ending the process
// or SDL going on with the empty replies of a dead connection (its X and OpenGL code may follow
// a null pointer in them). The steps are left by a long jump: between this call and SDL, they
// own no object with a destructor, and do not nest. True when the steps ran to their end.
bool RunGuarded(void (*steps)(void*) noexcept, void* context);

template <typename Steps>
bool RunGuarded(Steps steps) {
  return RunGuarded([](void* context) noexcept { (*static_cast<Steps*>(context))(); }, &steps);
}

// Once window exists on an X server: a loss outside guarded steps (SDL's clean-up in the back
// end's destructor) no longer ends the process either; Xlib's calls on the failed connection
// return at once.
void WatchX11Connection(SDL_Window* window);

// Empty while the connection is usable; else what made it unusable, in words.
std::string X11ConnectionFailure();

// False when OpenGL on window's X server can only draw with the processor: the server offers
// no way for a client to draw on a graphics card (neither DRI3 nor DRI2 nor NVIDIA's own GLX),
// as Xvfb, Xephyr and VNC servers do not. True on any other display, where only an OpenGL
// context can tell.
bool MayDrawOnGraphicsCard(SDL_Window* window);

}  // namespace platform::sdl
