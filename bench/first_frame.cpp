// A library to preload into a program that presents through SDL's renderer: it ends the program
// once its first frame is on the screen, so that the program's run, timed from outside, is its
// start-up. With STARTUP_TRACE set, it also writes to standard error when each step of the
// start-up that it follows (SDL's video, the window, the renderer, showing the window, the font
// lookup, the font) begins and ends, in milliseconds since the library was loaded.
//
//   LD_PRELOAD=libfirst_frame.so PROGRAM ...
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point loaded = Clock::now();
const bool tracing = std::getenv("STARTUP_TRACE") != nullptr;

void Mark(const char* what, const char* edge) {
  if (!tracing) return;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - loaded).count();
  std::fprintf(stderr, "%8.1f ms  %s %s\n", ms, what, edge);
}

// The function of the same name further down the search order: the one this library hides.
template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// Marks the step's beginning and, when it goes out of scope, its end.
struct Step {
  explicit Step(const char* name) : Name(name) { Mark(Name, "begins"); }
  ~Step() { Mark(Name, "ends"); }
  const char* Name;
};

}  // namespace

// The followed steps, each passed on unchanged. Handles are opaque here: no SDL header is
// included, so that these definitions cannot clash with its declarations.
#define FOLLOWED(Result, name, parameters, arguments)         \
  extern "C" Result name parameters {                         \
    static auto* const next = Next<Result parameters>(#name); \
    const Step step(#name);                                   \
    return next arguments;                                    \
  }

FOLLOWED(int, SDL_Init, (uint32_t flags), (flags))
FOLLOWED(int, SDL_InitSubSystem, (uint32_t flags), (flags))
FOLLOWED(void*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, uint32_t flags),
         (title, x, y, w, h, flags))
FOLLOWED(void*, SDL_CreateRenderer, (void* window, int index, uint32_t flags),
         (window, index, flags))
FOLLOWED(void, SDL_ShowWindow, (void* window), (window))
FOLLOWED(void*, FcFontMatch, (void* config, void* pattern, void* result), (config, pattern, result))
FOLLOWED(void*, TTF_OpenFontIndexDPI,
         (const char* file, int size, long index, unsigned int hdpi, unsigned int vdpi),
         (file, size, index, hdpi, vdpi))
FOLLOWED(void*, TTF_OpenFontDPI, (const char* file, int size, unsigned int hdpi, unsigned int vdpi),
         (file, size, hdpi, vdpi))

extern "C" void SDL_RenderPresent(void* renderer) {
  static auto* const next = Next<void(void*)>("SDL_RenderPresent");
  next(renderer);
  Mark("the first frame", "is presented");
  std::fflush(stderr);
  std::_Exit(0);
}
