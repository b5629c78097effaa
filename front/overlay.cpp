// Overlay: darkened boxes with text over the frame, and the cursor's mark at the view's edge.
#include "overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "help_layout.h"

namespace skarrow {

namespace {

constexpr int32_t kWidth = platform::Screen::kWidth;
constexpr int32_t kHeight = platform::Screen::kHeight;
constexpr int32_t kLineHeight = 15;
constexpr int32_t kCharWidth = 8;  // at least the read-out font's advance
constexpr uint32_t kMarkerColour = 0x007FFFFF;
// "PAUSED" is drawn in the read-out font and shown this many times larger.
constexpr int32_t kPausedScale = 4;

uint32_t Darkened(uint32_t pixel) { return (pixel >> 2) & 0x003F3F3Fu; }

// The box's pixels at a quarter of their brightness, clipped to the frame.
void DarkenBox(uint32_t* frame, int32_t left, int32_t top, int32_t width, int32_t height) {
  const int32_t right = std::min(left + width, kWidth), bottom = std::min(top + height, kHeight);
  for (int32_t y = std::max(top, 0); y < bottom; ++y) {
    for (int32_t x = std::max(left, 0); x < right; ++x) {
      uint32_t& pixel = frame[static_cast<size_t>(y) * kWidth + x];
      pixel = Darkened(pixel);
    }
  }
}

// Text in a darkened box whose top-left corner is at (left, top).
void TextBox(platform::Screen& screen, int32_t left, int32_t top,
             const std::vector<std::string>& lines) {
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  DarkenBox(screen.Frame(), left, top, static_cast<int32_t>(longest) * kCharWidth + 12,
            static_cast<int32_t>(lines.size()) * kLineHeight + 8);
  int32_t y = top + 4;
  for (const std::string& line : lines) {
    screen.DrawText(left + 6, y, line);
    y += kLineHeight;
  }
}

// Text drawn larger: written in the read-out font on black in a corner of the frame, read back
// and put back, then spread over the darkened box centred on the picture, each pixel
// kPausedScale times in each direction, added over the box as light.
void LargeCentredText(platform::Screen& screen, const std::string& text) {
  const int32_t width = static_cast<int32_t>(text.size()) * kCharWidth + 4;
  const int32_t height = kLineHeight + 2;
  uint32_t* frame = screen.Frame();
  std::vector<uint32_t> saved(static_cast<size_t>(width) * height);
  std::vector<uint32_t> glyphs(saved.size());
  auto corner = [&](int32_t x, int32_t y) -> uint32_t& {
    return frame[static_cast<size_t>(y) * kWidth + x];
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      saved[static_cast<size_t>(y) * width + x] = corner(x, y);
      corner(x, y) = 0;
    }
  }
  screen.DrawText(2, 1, text);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      glyphs[static_cast<size_t>(y) * width + x] = corner(x, y);
      corner(x, y) = saved[static_cast<size_t>(y) * width + x];
    }
  }

  const int32_t left = (kWidth - width * kPausedScale) / 2;
  const int32_t top = (kHeight - height * kPausedScale) / 2;
  DarkenBox(frame, left - 8, top - 4, width * kPausedScale + 16, height * kPausedScale + 8);
  for (int32_t y = 0; y < height * kPausedScale; ++y) {
    for (int32_t x = 0; x < width * kPausedScale; ++x) {
      const uint32_t light =
          glyphs[static_cast<size_t>(y / kPausedScale) * width + x / kPausedScale];
      uint32_t& pixel = frame[static_cast<size_t>(top + y) * kWidth + left + x];
      uint32_t mixed = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t sum = ((pixel >> shift) & 0xFF) + ((light >> shift) & 0xFF);
        mixed |= std::min<uint32_t>(sum, 255) << shift;
      }
      pixel = mixed;
    }
  }
}

// The help's box: its place below the read-outs, and the room inside it around its text.
constexpr int32_t kHelpBelowReadouts = 3;
constexpr int32_t kHelpMargin = 4;  // the least room between the box and the picture's sides
constexpr int32_t kHelpPaddingX = 6, kHelpPaddingY = 4;

// The help in a box centred across the picture, its top at top.
void DrawHelp(platform::Screen& screen, const Controls& controls, HelpCard& card, int32_t top) {
  const HelpLayout& help =
      card.For(controls, kWidth - 2 * (kHelpMargin + kHelpPaddingX),
               [&](const std::string& text) { return screen.TextWidth(text); });
  const int32_t width = help.Width + 2 * kHelpPaddingX;
  const int32_t left = std::max((kWidth - width) / 2, 0);
  DarkenBox(screen.Frame(), left, top, width, help.Height + 2 * kHelpPaddingY);
  for (const HelpText& text : help.Texts) {
    screen.DrawText(left + kHelpPaddingX + text.X, top + kHelpPaddingY + text.Y, text.Text);
  }
}

// A diamond in the markers' colour, a few pixels inside the view's edge where the cursor lies
// beyond it; nothing while the cursor is in the view.
void CursorMark(uint32_t* frame, const OverlayScene& scene) {
  const double x = double{scene.Input.CursorX} - scene.ViewLeft;
  const double y = double{scene.Input.CursorY} - scene.ViewTop;
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) return;
  constexpr int32_t kRadius = 3, kInset = kRadius + 1;
  const auto centreX = static_cast<int32_t>(std::clamp(x, double{kInset}, double{kWidth - 1 - kInset}));
  const auto centreY = static_cast<int32_t>(std::clamp(y, double{kInset}, double{kHeight - 1 - kInset}));
  for (int32_t dy = -kRadius; dy <= kRadius; ++dy) {
    for (int32_t dx = -kRadius; dx <= kRadius; ++dx) {
      if (std::abs(dx) + std::abs(dy) > kRadius) continue;
      frame[static_cast<size_t>(centreY + dy) * kWidth + centreX + dx] = kMarkerColour;
    }
  }
}

}  // namespace

void ShowNote(Note& note, std::string text, uint32_t now) {
  note.Text = std::move(text);
  note.Until = now + kNoteMilliseconds;
}

void DrawOverlay(platform::Screen& screen, const OverlayScene& scene) {
  CursorMark(screen.Frame(), scene);
  if (scene.Input.HelpShown) {
    DrawHelp(screen, scene.Input, scene.Help, scene.ReadoutsBottom + kHelpBelowReadouts);
  } else if (scene.Input.Paused) {
    LargeCentredText(screen, kPausedText);
  }
  // Shown while its end lies ahead; the difference keeps this right across the clock's wrap.
  if (!scene.Message.Text.empty() && static_cast<int32_t>(scene.Message.Until - scene.Now) > 0) {
    TextBox(screen, 4, kHeight - kLineHeight - 12, {scene.Message.Text});
  }
}

}  // namespace skarrow
