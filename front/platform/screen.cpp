// The screen: two frames in memory, the one being drawn and the one shown.
#include "platform/screen.h"

#include "platform/backend.h"
#include "platform/core.h"
#include "platform/text.h"

namespace platform {

namespace {

// Holds the game's picture in two equal blocks of pixels and passes the finished one to the back
// end. Open has to come first, since it allocates both blocks. From then on text and the caller's
// pixels go into drawing_, and Present exchanges the two pointers without copying a pixel. Redraw
// sends shown_ again and leaves drawing_ untouched.
constexpr size_t kFramePixels = size_t{Screen::kWidth} * Screen::kHeight;

}  // namespace

Screen::Screen(Backend& backend) : backend_(backend) {}

Screen::~Screen() = default;

void Screen::Open() {
  // The frames are allocated before the display opens, so running out of memory is reported with
  // no window on the screen.
  detail::CheckFault(backend_, "OpenDisplay");
  drawing_ = PixelMemory::Allocate(kFramePixels, "the frame of 640 x 480 pixels");
  shown_ = PixelMemory::Allocate(kFramePixels, "the frame of 640 x 480 pixels");
  backend_.OpenDisplay();
  detail::CheckConnection(backend_);
  backend_.ShowWindow();
  detail::CheckConnection(backend_);
}

void Screen::Present(bool vsync) {
  detail::CheckFault(backend_, "Present");
  // Tested before the swap, so a refused Present leaves both frames as they were.
  if (backend_.DisplayLost()) detail::Fail(status::kDisplayLost, "Present", "the display is lost");
  // A pointer taken from Frame() before this line now points at the shown picture, so it must be
  // fetched again for the next frame.
  drawing_.swap(shown_);
  presented_ = true;
  backend_.Present(shown_->Data(), kWidth, kHeight, vsync);
}

void Screen::Redraw(bool vsync) {
  if (!presented_ || backend_.DisplayLost()) return;
  backend_.Present(shown_->Data(), kWidth, kHeight, vsync);
}

bool Screen::Lost() { return backend_.DisplayLost(); }

void Screen::SetWholeDesktop(bool whole) { backend_.SetWholeDesktop(whole); }
bool Screen::WholeDesktop() { return backend_.WholeDesktop(); }
void Screen::WindowSize(int32_t& width, int32_t& height) { backend_.WindowSize(width, height); }

void Screen::SetFont(const Font& font) {
  detail::CheckFault(backend_, "SetFont");
  font_ = detail::OpenFont(font);
}

void Screen::SetTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  // Packed as 0x00RRGGBB: red 255, green 128, blue 0 gives 0x00FF8000.
  textColour_ = uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

const detail::LoadedFont& Screen::TextFont() {
  // Opened at the first use only; drawing and measuring both come through here, so they use the
  // same font.
  if (!font_) font_ = detail::OpenFont(Font{"Terminal", 9, false});
  return *font_;
}

void Screen::DrawText(int32_t x, int32_t y, const std::string& text) {
  detail::CheckFault(backend_, "DrawText");
  detail::BlendText(drawing_->Data(), kWidth, kHeight, TextFont(), x, y, text, textColour_,
                    "DrawText");
}

int32_t Screen::TextWidth(const std::string& text) {
  return detail::TextWidth(TextFont(), text, "TextWidth");
}

}  // namespace platform
