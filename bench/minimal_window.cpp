// The floor of the game's start-up: the least an SDL2 + SDL2_ttf program does to open the
// game's window and show one line of text in it. The same hidden, borderless window over the
// whole desktop with a 640 x 480 picture, shown once it can draw; the cheapest presenter where
// OpenGL draws with the processor (SDL's software renderer into the window's own framebuffer,
// which is what the game presents with there); the game's font, opened from its file, with no
// font lookup. Ends after its first frame.
//
//   minimal_window FONT_FILE
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: minimal_window FONT_FILE\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  TTF_Font* font = TTF_OpenFontDPI(argv[1], 9, 96, 96);
  if (!renderer || !font) {
    std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, 640, 480);
  SDL_ShowWindow(window);
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "FPS: 0", SDL_Color{255, 255, 255, 255});
  SDL_Texture* texture = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
    return 1;
  }
  const SDL_Rect where{560, 0, text->w, text->h};
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &where);
  SDL_RenderPresent(renderer);
  SDL_Quit();
  return 0;
}
