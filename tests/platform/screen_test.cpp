// The screen on the headless back end: presenting frames, a lost display, and the read-outs'
// text.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine.h"
#include "status_of.h"

namespace {

using namespace platform;
using platform_test::Machine;
using test_support::StatusOf;

// Draws into the screen's frame and checks what reaches the scripted back end, which keeps the
// number, times and pixels of the presents. The fixture opens the screen before each test. Time
// and events come from the script: a lost display is planned for a time, and the test moves the
// clock there and polls the input before it looks at the screen.
constexpr size_t kPixels = size_t{Screen::kWidth} * Screen::kHeight;

struct ScreenTest : ::testing::Test {
  ScreenTest() { screen().Open(); }
  platform::Screen& screen() { return machine.Screen(); }
  // Copies the pixels, so later drawing or a present does not change what a test is scanning.
  std::vector<uint32_t> Frame() { return {screen().Frame(), screen().Frame() + kPixels}; }

  Machine machine;
};

TEST_F(ScreenTest, PresentShowsTheFrameWithItsVsyncAndSwapsLikeAFlippingChain) {
  EXPECT_TRUE(machine.backend.WindowShown());
  // Row 2, column 3 of a frame 640 pixels wide.
  screen().Frame()[640 * 2 + 3] = 0x00ABCDEFU;
  machine.backend.SetTime(100);
  // The clock starts at 100 and moves on by 16, which is why the second present below is stamped
  // 116.
  machine.backend.SetTimeSteps(16, 0);
  screen().Present(false);
  // The frame now holds the picture shown before this one: nothing yet.
  EXPECT_EQ(screen().Frame()[640 * 2 + 3], 0u);
  // This shows the blank frame and brings the marked one back, so the last frame shown holds 0 at
  // the marked pixel and the drawing frame holds the colour again.
  screen().Present(true);

  ASSERT_EQ(machine.backend.PresentCount(), 2);
  const auto& flips = machine.backend.Presents();
  EXPECT_FALSE(flips[0].VSync);
  EXPECT_TRUE(flips[1].VSync);
  EXPECT_EQ(flips[1].TimeMs, 116u);
  ASSERT_EQ(machine.backend.FrameWidth(), 640);
  ASSERT_EQ(machine.backend.FrameHeight(), 480);
  EXPECT_EQ(machine.backend.LastFrame()[640 * 2 + 3], 0u);
  EXPECT_EQ(screen().Frame()[640 * 2 + 3], 0x00ABCDEFU);
}

TEST_F(ScreenTest, ALostDisplayShowsNothingUntilItIsBack) {
  screen().Redraw(false);
  EXPECT_EQ(machine.backend.PresentCount(), 0) << "no picture to show again yet";
  screen().Frame()[0] = 0x00123456U;
  screen().Present(false);

  machine.backend.DisplayLostAt(10);
  machine.backend.DisplayRegainedAt(20);
  machine.backend.SetTime(10);
  machine.platform.Input().Poll();
  EXPECT_TRUE(screen().Lost());
  EXPECT_EQ(StatusOf([&] { screen().Present(false); }), status::kDisplayLost);
  // While the display is lost, Present throws but Redraw quietly does nothing, so the count stays
  // at the one present made before the loss.
  screen().Redraw(false);
  EXPECT_EQ(machine.backend.PresentCount(), 1);

  machine.backend.SetTime(20);
  machine.platform.Input().Poll();
  EXPECT_FALSE(screen().Lost());
  screen().Redraw(true);
  ASSERT_EQ(machine.backend.PresentCount(), 2);
  EXPECT_EQ(machine.backend.LastFrame()[0], 0x00123456U) << "the picture shown last, again";
  EXPECT_TRUE(machine.backend.Presents().back().VSync);
}

TEST_F(ScreenTest, TextIsDrawnInItsColourAtItsPlace) {
  screen().SetTextColour(255, 0, 0);
  screen().SetFont(Font{"Terminal", 9, false});
  screen().DrawText(50, 20, "FPS: 60");
  // The bounds start outside the frame on the opposite sides, so the first coloured pixel sets all
  // four.
  int32_t left = 640, top = 480, right = -1, bottom = -1, strong = 0;
  const std::vector<uint32_t> frame = Frame();
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const uint32_t pixel = frame[static_cast<size_t>(y * 640 + x)];
      if (pixel == 0) continue;
      // The mask covers everything but the red byte: 0x00800000 passes, 0x00800100 does not.
      ASSERT_EQ(pixel & 0xFF00FFFFU, 0u) << "only red may be blended in, at " << x << ", " << y;
      // Smoothed edges give faint red; more than 128 of 255 counts as part of a solid stroke.
      strong += (pixel >> 16) > 128;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(strong, 30);
  EXPECT_GE(left, 50);
  EXPECT_LE(left, 52);
  EXPECT_GE(top, 20);
  EXPECT_LE(bottom, 20 + 15) << "9 points at 96 dots per inch stay within a 15-pixel line";
  EXPECT_GT(right, left + 30);
  // The measured width ends where the text does, give or take the last glyph's bearing.
  const int32_t width = screen().TextWidth("FPS: 60");
  // Text starts at x 50 and right is the last coloured column, so it must lie below 50 + width.
  EXPECT_LT(right, 50 + width);
  EXPECT_GE(right, 50 + width - 3);
  EXPECT_EQ(screen().TextWidth(""), 0);
}

TEST_F(ScreenTest, TextBlendsOverTheFrameAndIsClippedToIt) {
  std::fill(screen().Frame(), screen().Frame() + kPixels, 0x000000FFU);  // blue everywhere
  screen().DrawText(628, -4, "WWWWWW");  // white by default, past the right and top edges
  const std::vector<uint32_t> frame = Frame();
  // White and blue both have 255 in the low byte, so a blend of any strength keeps it at 255.
  EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return (p & 0xFF) == 0xFF; }))
      << "blue stays under white text";
  int32_t changedLeft = 0, changedRight = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      if (frame[static_cast<size_t>(y * 640 + x)] == 0x000000FFU) continue;
      (x < 628 ? changedLeft : changedRight) += 1;
    }
  }
  // The frame is one run of rows, so text not clipped at x 640 would go on at the left of the next
  // row and be counted here.
  EXPECT_EQ(changedLeft, 0) << "nothing is drawn left of x 628";
  EXPECT_GT(changedRight, 0);
}

TEST_F(ScreenTest, InjectedFailuresNameTheBackEndsOperation) {
  // The last argument limits the failure to one call: the next Present succeeds and is the first
  // to be counted.
  machine.backend.FailOperation("Present", status::kGeneric, 1);
  try {
    screen().Present(false);
    ADD_FAILURE() << "the present did not fail";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), status::kGeneric);
    EXPECT_EQ(error.Description(), "Present: failed");
  }
  EXPECT_EQ(machine.backend.PresentCount(), 0);
  screen().Present(false);
  EXPECT_EQ(machine.backend.PresentCount(), 1);
}

}  // namespace
