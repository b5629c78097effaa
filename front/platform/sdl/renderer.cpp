// The choice of renderer. SDL prefers OpenGL where the machine has it, and OpenGL may itself be
// a rasteriser on the processor (Mesa's llvmpipe or softpipe: a machine without a GPU driver, a
// virtual machine, a virtual X server). Presenting the 640 x 480 picture through one costs
// several times the game's own frame; SDL's software renderer, writing into the window's own
// framebuffer, does the same for a fraction of that. Where the X server rules out a graphics
// card, no OpenGL context is made at all: making one costs a tenth of a second at start-up, and
// the rasteriser's driver may crash where memory is short.
#include "platform/sdl/renderer.h"

#include <cstring>

#include "platform/sdl/x11_connection.h"

namespace platform::sdl {

namespace {

constexpr unsigned int kGlRenderer = 0x1F01;  // glGetString's name for the rasteriser

// True when the renderer draws through OpenGL and OpenGL names a rasteriser on the processor.
// The renderer's context is current once it is made, so the name can be asked for at once.
// Allocates nothing, so that it can neither throw nor leave memory behind on a guarded step.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
    if (strcasestr(reinterpret_cast<const char*>(name), software)) return true;
  }
  return false;
}

// SDL's software renderer into the window's framebuffer straight from the X server, not
// through an OpenGL texture; SDL's first choice where it cannot be had.
SDL_Renderer* CreateSoftware(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) {
    return software;
  }
  return SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

SDL_Renderer* CreatePresenter(SDL_Window* window) {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return SDL_CreateRenderer(window, -1, 0);
  if (!MayDrawOnGraphicsCard(window)) return CreateSoftware(window);
  SDL_Renderer* first = SDL_CreateRenderer(window, -1, 0);
  if (!first || !RasterisesInSoftware(first)) return first;
  SDL_DestroyRenderer(first);
  return CreateSoftware(window);
}

}  // namespace platform::sdl
