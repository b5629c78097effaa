// The X connection under SDL's window: its loss becomes a failure the program reports instead
// of Xlib ending the process on the spot.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::sdl {

// When window is on an X server, replaces Xlib's handlers, which print a line and end the
// process, by ones that record what went wrong and let the program go on to its own shutdown:
// an I/O error (the server gone, or the connection killed by another client) and any X error
// that nothing else expected (the window destroyed by another program, for one). Once the
// connection has failed, Xlib's calls do nothing more. One display a process.
void WatchX11Connection(SDL_Window* window);

// Empty while the connection is usable; else what made it unusable, in words.
std::string X11ConnectionFailure();
// Notices a connection that the X server has closed since the last call, before SDL's event
// pump meets it: that pump does not expect the empty answers of a dead connection and may follow
// a null pointer in them.
void ProbeX11Connection();

}  // namespace platform::sdl
