// The screen: the game's 640 x 480 frame as plain pixel memory, shown in the window or on the
// whole desktop by the back end, with the text of its read-outs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include "platform/pixel_memory.h"

namespace platform {

class Backend;
namespace detail {
struct LoadedFont;
}  // namespace detail

struct Font {
  std::string Name;
  int32_t Size = 0;  // points at 96 dots per inch
  bool Bold = false;
};

class Screen {
 public:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;

  explicit Screen(Backend& backend);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Opens the display and shows the window; a RuntimeError when there is no display to show
  // the game on, kConnectionLost when its connection fails on the way, error 7 when the frames'
  // memory cannot be had.
  void Open();

  // The frame being drawn: kWidth x kHeight words (bytes blue, green, red, spare), rows
  // unpadded. After a Present it holds the picture shown before, as in a flipping chain, so a
  // frame draws all of it afresh.
  uint32_t* Frame() { return drawing_->Data(); }
  // Shows the frame, waiting for the vertical sync or not. While the display is lost it fails
  // with kDisplayLost and nothing is shown.
  void Present(bool vsync);
  // Shows the picture shown last once more, for a window exposed again; nothing before the
  // first picture or while the display is lost.
  void Redraw(bool vsync);
  // The whole desktop, borderless, or a resizable window; the picture keeps its scaling rules.
  void SetWholeDesktop(bool whole);
  bool WholeDesktop();
  // The window's size in screen pixels, 0 x 0 when not known.
  void WindowSize(int32_t& width, int32_t& height);
  // True while the picture cannot be shown (the window minimised or hidden).
  bool Lost();

  // Text drawn into the frame: white until a colour is set, "Terminal" at 9 points until a font
  // is. The font is the machine's best match (a fixed-pitch face for an unknown name); none at
  // all is a RuntimeError.
  void SetFont(const Font& font);
  void SetTextColour(uint8_t red, uint8_t green, uint8_t blue);
  // The text's top-left corner at (x, y), anti-aliased over the frame and clipped to it.
  void DrawText(int32_t x, int32_t y, const std::string& text);
  // How many pixels wide DrawText makes the text in the font; 0 for none.
  int32_t TextWidth(const std::string& text);

 private:
  Backend& backend_;
  // Made by Open: before it there is nothing to draw into or show.
  std::shared_ptr<PixelMemory> drawing_;
  std::shared_ptr<PixelMemory> shown_;
  bool presented_ = false;
  uint32_t textColour_ = 0x00FFFFFF;
  std::shared_ptr<detail::LoadedFont> font_;
  const detail::LoadedFont& TextFont();  // the font set, or the default one opened
};

}  // namespace platform
