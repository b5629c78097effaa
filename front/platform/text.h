// Text: fonts found through fontconfig, rendered anti-aliased with SDL2_ttf.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/screen.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::detail {

struct LoadedFont {
  explicit LoadedFont(TTF_Font* face) : Face(face) {}
  ~LoadedFont();
  LoadedFont(const LoadedFont&) = delete;
  LoadedFont& operator=(const LoadedFont&) = delete;
  TTF_Font* Face;
};

// The machine's best match for the font (a fixed-pitch face when the name is unknown), at its
// size in points at 96 dots per inch. Throws RuntimeError saying in words what failed.
std::shared_ptr<LoadedFont> OpenFont(const Font& font);

// Blends text in color (0x00RRGGBB) over the pixels with its top-left at (x, y), clipped to the
// width x height block.
void BlendText(uint32_t* pixels, int32_t width, int32_t height, const LoadedFont& font,
               int32_t x, int32_t y, const std::string& text, uint32_t color,
               const char* operation);

// The width in pixels that BlendText gives the text.
int32_t TextWidth(const LoadedFont& font, const std::string& text, const char* operation);

}  // namespace platform::detail
