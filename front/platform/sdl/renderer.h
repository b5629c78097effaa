// The renderer that presents the back buffer: SDL's first choice, unless that draws with the
// processor through OpenGL, where SDL's own software renderer does the same work for less.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// The window's renderer, or null with SDL's error set. A renderer the user asked for with
// SDL_RENDER_DRIVER is kept as it is. Runs among the display's guarded steps (RunGuarded): no
// object with a destructor is alive across a call into SDL or OpenGL.
SDL_Renderer* CreatePresenter(SDL_Window* window);

}  // namespace platform::sdl
