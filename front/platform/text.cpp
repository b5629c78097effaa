// Text rendering over pixel memory.
#include "platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/core.h"

namespace platform::detail {

namespace {

// Finds a font file through fontconfig, opens it with SDL2_ttf, and draws or measures text with
// the opened face. OpenFont comes first, since the LoadedFont it returns owns the face that
// BlendText and TextWidth read. BlendText lets the library render into a surface of its own, then
// mixes that into the caller's pixels by coverage.
struct FontFile {
  std::string Path;
  int Index = 0;
  bool Bold = false;
};

// Resolves the name through fontconfig. "monospace" follows the name so that a name the machine
// does not know (such as an old terminal font) still finds a fixed-pitch face.
FontFile FindFontFile(const Font& font) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
  FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Fontconfig expects both substitutions before a match. The match is the closest font, not an
  // exact one, so the weight found is read back below.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);

  FontFile file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    // The path belongs to the match, so it is copied before the match is destroyed.
    file.Path = reinterpret_cast<const char*>(path);
    FcPatternGetInteger(match, FC_INDEX, 0, &file.Index);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    file.Bold = weight >= FC_WEIGHT_BOLD;
  }
  if (match) FcPatternDestroy(match);
  // Covers both no match at all and a match without a file.
  if (file.Path.empty()) {
    throw RuntimeError(status::kGeneric,
                       "No font file of this machine matches the font " + font.Name);
  }
  return file;
}

}  // namespace

LoadedFont::~LoadedFont() { TTF_CloseFont(Face); }

std::shared_ptr<LoadedFont> OpenFont(const Font& font) {
  if (font.Size <= 0) {
    throw RuntimeError(status::kInvalidArgument,
                       "The font " + font.Name + " cannot be of size " + std::to_string(font.Size));
  }
  // Fonts may be closed at any time, so the library is never shut down.
  if (!TTF_WasInit() && TTF_Init() != 0) {
    throw RuntimeError(status::kGeneric,
                       std::string("The font renderer cannot be started: ") + TTF_GetError());
  }
  const FontFile file = FindFontFile(font);
  // The index picks the face inside a collection file. At 96 dots per inch, size 12 gives 12 * 96
  // / 72 = 16 pixels.
  TTF_Font* face = TTF_OpenFontIndexDPI(file.Path.c_str(), font.Size, file.Index, 96, 96);
  if (!face) {
    throw RuntimeError(status::kGeneric,
                       "The font file " + file.Path + " cannot be opened: " + TTF_GetError());
  }
  // Bold is synthesised only when the matched file is not bold itself, or the strokes would be
  // thickened twice.
  if (font.Bold && !file.Bold) TTF_SetFontStyle(face, TTF_STYLE_BOLD);
  return std::make_shared<LoadedFont>(face);
}

void BlendText(uint32_t* pixels, int32_t width, int32_t height, const LoadedFont& font,
               int32_t x, int32_t y, const std::string& text, uint32_t color,
               const char* operation) {
  if (text.empty()) return;
  // Rendered in white: the alpha channel is the coverage, the colour is applied while blending.
  SDL_Surface* rendered =
      TTF_RenderUTF8_Blended(font.Face, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!rendered) {
    Fail(status::kGeneric, operation, std::string("cannot render text: ") + TTF_GetError());
  }
  // A fixed layout puts the coverage in the top byte, where the loop below reads it.
  SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!glyphs) {
    Fail(status::kGeneric, operation, std::string("cannot convert text: ") + SDL_GetError());
  }

  // Clips in the glyphs' own coordinates, in 64 bits so that extreme positions cannot overflow.
  // With x = -5, width 10 and glyphs 20 wide, columns 5 to 14 land on pixels 0 to 9. Text wholly
  // outside leaves an empty range.
  const int64_t left = std::max<int64_t>(0, -int64_t{x});
  const int64_t top = std::max<int64_t>(0, -int64_t{y});
  const int64_t right = std::min<int64_t>(glyphs->w, int64_t{width} - x);
  const int64_t bottom = std::min<int64_t>(glyphs->h, int64_t{height} - y);
  SDL_LockSurface(glyphs);
  for (int64_t row = top; row < bottom; ++row) {
    // The surface's pitch is in bytes and may include padding; the target's rows are exactly width
    // pixels apart.
    const auto* source = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(glyphs->pixels) + row * glyphs->pitch);
    uint32_t* target = pixels + (y + row) * width + x;
    for (int64_t column = left; column < right; ++column) {
      const uint32_t alpha = source[column] >> 24;
      if (alpha == 0) continue;
      uint32_t blended = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t under = (target[column] >> shift) & 0xFF;
        const uint32_t over = (color >> shift) & 0xFF;
        // Adding 127 rounds to nearest: 200 over 101 at alpha 128 gives 38427 / 255, about 150.7,
        // stored as 151.
        blended |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
      }
      // The target keeps its own top byte; that of color is ignored.
      target[column] = (target[column] & 0xFF000000U) | blended;
    }
  }
  SDL_UnlockSurface(glyphs);
  SDL_FreeSurface(glyphs);
}

int32_t TextWidth(const LoadedFont& font, const std::string& text, const char* operation) {
  if (text.empty()) return 0;
  int width = 0;
  if (TTF_SizeUTF8(font.Face, text.c_str(), &width, nullptr) != 0) {
    Fail(status::kGeneric, operation, std::string("cannot measure text: ") + TTF_GetError());
  }
  return width;
}

}  // namespace platform::detail
