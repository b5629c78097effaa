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

// Runs steps, calls into SDL that open the display or make, show or capture the window, so that
// the connection's loss at any moment of them ends them at once: false, with
// X11ConnectionFailure() set, instead of Xlib ending the process or SDL going on with the empty
// replies of a dead connection (its X and OpenGL code may follow a null pointer in them). The
// steps are left by a long jump: between this call and SDL, they own no object with a
// destructor. True when the steps ran to their end.
bool RunGuarded(void (*steps)(void*) noexcept, void* context);

template <typename Steps>
bool RunGuarded(Steps steps) {
  return RunGuarded([](void* context) noexcept { (*static_cast<Steps*>(context))(); }, &steps);
}

// Once window exists on an X server: a loss outside the guarded steps no longer ends the
// process either; Xlib's calls on the failed connection return at once, and the next pump
// reports it.
void WatchX11Connection(SDL_Window* window);

// Empty while the connection is usable; else what made it unusable, in words.
std::string X11ConnectionFailure();
// Notices a connection that the X server has closed since the last call, before SDL's event
// pump meets it: that pump does not expect the empty answers of a dead connection and may follow
// a null pointer in them.
void ProbeX11Connection();

// False when OpenGL on window's X server can only draw with the processor: the server offers
// no way for a client to draw on a graphics card (neither DRI3 nor DRI2 nor NVIDIA's own GLX),
// as Xvfb, Xephyr and VNC servers do not. True on any other display, where only an OpenGL
// context can tell.
bool MayDrawOnGraphicsCard(SDL_Window* window);

}  // namespace platform::sdl
