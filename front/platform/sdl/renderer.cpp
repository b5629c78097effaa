// The choice of renderer. SDL prefers OpenGL where the machine has it, and OpenGL may itself be
// a rasteriser on the processor (Mesa's llvmpipe or softpipe: a machine without a GPU driver, a
// virtual machine, a virtual X server). Presenting the 640 x 480 picture through one costs
// several times the game's own frame; SDL's software renderer, writing into the window's own
// framebuffer, does the same for a fraction of that.
#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::sdl {

namespace {

constexpr unsigned int kGlRenderer = 0x1F01;  // glGetString's name for the rasteriser

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// True when the renderer draws through OpenGL and OpenGL names a rasteriser on the processor.
// The renderer's context is current once it is made, so the name can be asked for at once.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::string(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string rasteriser = Lowercase(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
    if (rasteriser.find(software) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

SDL_Renderer* CreatePresenter(SDL_Window* window) {
  SDL_Renderer* first = SDL_CreateRenderer(window, -1, 0);
  if (!first || SDL_GetHint(SDL_HINT_RENDER_DRIVER) || !RasterisesInSoftware(first)) {
    return first;
  }
  SDL_DestroyRenderer(first);
  // The window's framebuffer straight from the X server, not through another OpenGL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) {
    return software;
  }
  return SDL_CreateRenderer(window, -1, 0);
}

}  // namespace platform::sdl
