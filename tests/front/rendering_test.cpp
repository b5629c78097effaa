// Drawing a frame: the clamped view, the markers, the read-outs, a dropped frame, and a lost
// display that comes back with the terrain of the run.
#include <gtest/gtest.h>

#include <functional>

#include "conversions.h"
#include "renderer.h"
#include "input.h"
#include "program.h"

namespace skarrow::testing {
namespace {

using platform::Key;

constexpr uint32_t kMarker = 0x007FFFFF;

// Every pixel a colour of its own, never black and never the marker's.
uint32_t Pattern(int32_t x, int32_t y) { return 0x010000u | (x & 0xFF) << 8 | (y & 0xFF); }

class Rendering : public ::testing::Test {
 protected:
  explicit Rendering(std::vector<uint8_t> bitmap = MakeBitmap(1280, 960, Pattern))
      : program_(std::move(bitmap)) {
    program_.Start();
  }
  State& S() { return program_.Shared(); }
  uint32_t Pixel(int32_t x, int32_t y) {
    const std::vector<uint32_t>& frame = program_.Machine().LastFrame();
    if (frame.size() != 640u * 480u) {
      ADD_FAILURE() << "no frame was shown";
      return 0xDEADBEEF;
    }
    return frame[static_cast<size_t>(x + y * 640)] & 0xFFFFFF;
  }
  // The markers' own places, far from those under test.
  void PlaceMarkersAway() {
    S().Player.X = 600;
    S().Player.Y = 400;
    S().Controls.CursorX = 600;
    S().Controls.CursorY = 300;
    S().Player.AimX = 600;
    S().Player.AimY = 200;
  }
  void Render() {
    const int32_t flips = program_.Machine().PresentCount();
    program_.Window().DrawFrame();
    ASSERT_EQ(program_.Machine().PresentCount(), flips + 1) << "the frame was dropped";
  }

  Program program_;
};

TEST_F(Rendering, TheViewIsClampedToTheTerrain) {
  struct Case {
    int32_t cameraX, cameraY, left, top;
  };
  const Case cases[] = {{0, 0, 0, 0},         {-50, -30, 0, 0},     {700, 500, 640, 480},
                        {639, 479, 639, 479}, {640, 480, 640, 480}, {641, 10, 640, 10}};
  PlaceMarkersAway();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cameraX << ", " << c.cameraY);
    S().Camera.X = c.cameraX;
    S().Camera.Y = c.cameraY;
    const ViewOrigin view = ClampView(S().Camera, S().Terrain.Size);
    EXPECT_EQ(view.Left, c.left);
    EXPECT_EQ(view.Top, c.top);
    Render();
    EXPECT_EQ(Pixel(0, 0), Pattern(c.left, c.top));
    EXPECT_EQ(Pixel(300, 100), Pattern(c.left + 300, c.top + 100));
  }
  S().Camera.X = INT32_MAX;  // left + width overflows
  EXPECT_THROW(ClampView(S().Camera, S().Terrain.Size), platform::RuntimeError);
}

template <typename Number>
struct Point {
  Number x, y;
};

TEST_F(Rendering, MarkersRoundHalvesToEvenRelativeToTheClampedView) {
  // The camera and the three positions in the terrain, then where each marker's top-left
  // corner must land on the screen.
  struct Case {
    Point<int32_t> camera;
    Point<float> player, cursor;
    Point<int16_t> aim;
    Point<int32_t> box, cursorMarker, aimMarker;
  };
  // clang-format off
  const Case cases[] = {
      {.camera = {0, 0}, .player = {320.0f, 240.0f}, .cursor = {50.0f, 60.0f}, .aim = {400, 300},
       .box = {317, 235}, .cursorMarker = {50, 60}, .aimMarker = {400, 300}},
      // 97.5 -> 98, 235.5 -> 236, 50.5 -> 50
      {.camera = {0, 0}, .player = {100.5f, 240.5f}, .cursor = {50.5f, 60.5f}, .aim = {400, 300},
       .box = {98, 236}, .cursorMarker = {50, 60}, .aimMarker = {400, 300}},
      // 98.5 -> 98, 236.5 -> 236
      {.camera = {0, 0}, .player = {101.5f, 241.5f}, .cursor = {51.5f, 61.5f}, .aim = {400, 300},
       .box = {98, 236}, .cursorMarker = {52, 62}, .aimMarker = {400, 300}},
      // The view is drawn from (0, 0) and from (640, 480), not from the camera.
      {.camera = {-50, -30}, .player = {100.5f, 240.5f}, .cursor = {50.5f, 60.5f},
       .aim = {400, 300}, .box = {98, 236}, .cursorMarker = {50, 60}, .aimMarker = {400, 300}},
      // 357.5 -> 358, 235.5 -> 236, 310.5 -> 310, 320.5 -> 320
      {.camera = {700, 500}, .player = {1000.5f, 720.5f}, .cursor = {950.5f, 800.5f},
       .aim = {1100, 900}, .box = {358, 236}, .cursorMarker = {310, 320}, .aimMarker = {460, 420}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "camera " << c.camera.x << ", " << c.camera.y
                                      << ", player " << c.player.x);
    S().Camera.X = c.camera.x;
    S().Camera.Y = c.camera.y;
    S().Player.X = c.player.x;
    S().Player.Y = c.player.y;
    S().Controls.CursorX = c.cursor.x;
    S().Controls.CursorY = c.cursor.y;
    S().Player.AimX = c.aim.x;
    S().Player.AimY = c.aim.y;
    Render();
    // The player's box is 6 x 10, the cursor's and the aim point's 3 x 3.
    for (int32_t dy = -1; dy <= 10; ++dy) {
      for (int32_t dx = -1; dx <= 6; ++dx) {
        const bool inside = dx >= 0 && dx < 6 && dy >= 0 && dy < 10;
        EXPECT_EQ(Pixel(c.box.x + dx, c.box.y + dy) == kMarker, inside) << dx << ", " << dy;
      }
    }
    for (int32_t d = -1; d <= 3; ++d) {
      const bool inside = d >= 0 && d < 3;
      EXPECT_EQ(Pixel(c.cursorMarker.x + d, c.cursorMarker.y + d) == kMarker, inside) << d;
      EXPECT_EQ(Pixel(c.aimMarker.x + d, c.aimMarker.y + d) == kMarker, inside) << d;
    }
  }
}

TEST_F(Rendering, ReadoutsShowRateSyncAndCounts) {
  EXPECT_EQ(Readouts(S().Clock.FrameRate, S().Controls.Vsync, S().Game), (std::array<std::string, 4>{"FPS: 0", "VSYNC OFF", " 0", " 0"}));
  ASSERT_EQ(program_.Frames(1), -1);  // a fountain particle, and gravity merged into the forces
  S().Clock.FrameRate = 57;
  EXPECT_EQ(Readouts(S().Clock.FrameRate, S().Controls.Vsync, S().Game), (std::array<std::string, 4>{"FPS: 57", "VSYNC OFF", " 1", " 1"}));
  S().Controls.Vsync = true;
  EXPECT_EQ(Readouts(S().Clock.FrameRate, S().Controls.Vsync, S().Game)[1], "VSYNC ON");
  EXPECT_EQ(SignedText(-3), "-3");
}

TEST_F(Rendering, TheVKeyTurnsTheFlipsVerticalSyncOnAndOff) {
  auto& machine = program_.Machine();
  ASSERT_EQ(program_.Frames(1), -1);
  EXPECT_FALSE(machine.Presents().back().VSync);
  for (bool vsync : {true, false}) {
    SCOPED_TRACE(vsync);
    machine.KeyDown(program_.Now(), platform::Key::V);
    ASSERT_EQ(program_.Frames(1), -1);
    machine.KeyUp(program_.Now(), platform::Key::V);
    ASSERT_EQ(program_.Frames(1), -1);
    EXPECT_EQ(machine.Presents().back().VSync, vsync);
  }
}

class RenderingOnBlack : public Rendering {
 protected:
  RenderingOnBlack() : Rendering(MakeBitmap(640, 480)) {}
};

TEST_F(RenderingOnBlack, ReadoutsAreDrawnInTheTopRightCorner) {
  PlaceMarkersAway();
  Render();
  int32_t lit = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      if (Pixel(x, y) == 0 || Pixel(x, y) == kMarker) continue;
      EXPECT_TRUE(x >= kReadoutsLeft && y >= kReadoutsTop && y < kReadoutsBottom) << x << ", " << y;
      ++lit;
    }
  }
  EXPECT_GT(lit, 50);
}

class RenderingOnGrey : public Rendering {
 protected:
  RenderingOnGrey() : Rendering(MakeBitmap(640, 480, [](int32_t, int32_t) { return 0x808080u; })) {}
};

// The help's box lies below the read-outs, which keep every pixel, and holds all of its text
// inside the picture: with the default controls, and with lists too long for one line.
TEST_F(RenderingOnGrey, TheHelpLeavesTheReadoutsAsTheyAreAndFitsInThePicture) {
  using B = platform::PadButton;
  const auto fire = static_cast<size_t>(Action::Fire), jump = static_cast<size_t>(Action::Jump);
  const std::vector<std::pair<const char*, std::function<void(Controls&)>>> cases = {
      {"the defaults", [](Controls&) {}},
      {"three long keys on fire",
       [&](Controls& c) { c.Keys[fire] = {Key::LeftCtrl, Key::RightCtrl, Key::LeftShift}; }},
      {"three long buttons on fire",
       [&](Controls& c) {
         c.Pad.Actions[fire] = {B::RightTrigger, B::LeftShoulder, B::RightShoulder};
       }},
      {"long keys on jump, long buttons on fire",
       [&](Controls& c) {
         c.Keys[jump] = {Key::LeftAlt, Key::RightAlt, Key::E, Key::Space};
         c.Pad.Actions[fire] = {B::RightTrigger, B::LeftShoulder, B::RightShoulder};
       }},
  };
  PlaceMarkersAway();
  for (const auto& [name, bind] : cases) {
    SCOPED_TRACE(name);
    S().Controls.Keys = DefaultBindings();
    S().Controls.Pad = DefaultPadBindings();
    bind(S().Controls);
    S().Controls.HelpShown = false;
    Render();
    const std::vector<uint32_t> plain = program_.Machine().LastFrame();
    S().Controls.HelpShown = true;
    Render();
    const std::vector<uint32_t> help = program_.Machine().LastFrame();
    auto at = [](const std::vector<uint32_t>& frame, int32_t x, int32_t y) {
      return frame[static_cast<size_t>(x + y * 640)] & 0xFFFFFF;
    };
    int32_t left = 640, top = 480, right = -1, bottom = -1;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        if (at(help, x, y) == at(plain, x, y)) continue;
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "no help was drawn";
    EXPECT_GE(top, kReadoutsBottom) << "the help reaches up into the read-outs' rows";
    EXPECT_GT(left, 0);
    EXPECT_LT(right, 639) << "the help is cut off by the picture's right edge";
    EXPECT_LT(bottom, 479) << "the help is cut off by the picture's bottom";
    // The box's edges are darkened picture alone: no text reaches out of the box.
    int32_t lit = 0;
    auto edge = [&](int32_t x, int32_t y) {
      lit += at(help, x, y) != (at(plain, x, y) >> 2 & 0x3F3F3F);
    };
    for (int32_t x = left; x <= right; ++x) edge(x, top), edge(x, bottom);
    for (int32_t y = top; y <= bottom; ++y) edge(left, y), edge(right, y);
    EXPECT_EQ(lit, 0) << "text on the box's edge";
  }
}

// The frames that show the help measure no text: the card lays it out once for its bindings,
// and anew, as LayOutHelp would, once they change.
TEST(HelpCard, LaysOutOnceForItsBindingsAndAgainWhenTheyChange) {
  int32_t measured = 0;
  const TextMeasure width = [&](const std::string& text) {
    ++measured;
    return static_cast<int32_t>(text.size()) * 7;
  };
  Controls controls;
  HelpCard card;
  const HelpLayout* first = &card.For(controls, 600, width);
  const int32_t once = measured;
  ASSERT_GT(once, 0);
  EXPECT_EQ(&card.For(controls, 600, width), first);
  EXPECT_EQ(measured, once) << "a second frame measured the text again";

  controls.Keys[static_cast<size_t>(Action::Fire)] = {Key::LeftCtrl, Key::RightCtrl};
  const HelpLayout& rebound = card.For(controls, 600, width);
  EXPECT_GT(measured, once) << "new keys kept the old layout";
  const HelpLayout fresh = LayOutHelp(controls, 600, width);
  EXPECT_EQ(rebound.Width, fresh.Width);
  EXPECT_EQ(rebound.Height, fresh.Height);
  ASSERT_EQ(rebound.Texts.size(), fresh.Texts.size());
  for (size_t i = 0; i < fresh.Texts.size(); ++i)
    EXPECT_EQ(rebound.Texts[i].Text, fresh.Texts[i].Text);

  controls.Pad.Dig = {};
  const int32_t beforePad = measured;
  card.For(controls, 600, width);
  EXPECT_GT(measured, beforePad) << "new buttons kept the old layout";
}

TEST_F(Rendering, AFailingStepDropsTheRestOfTheFrameSilently) {
  program_.Machine().FailOperation("Present", platform::status::kGeneric, 1);
  const int32_t flips = program_.Machine().PresentCount();
  program_.Window().DrawFrame();
  EXPECT_EQ(program_.Machine().PresentCount(), flips);
  Render();
}

// A window exposed again gets the picture it showed, presented once more without a frame's
// drawing; before the first picture there is nothing to show again.
TEST_F(Rendering, APaintEventShowsTheLastPictureAgain) {
  auto& machine = program_.Machine();
  machine.Paint(program_.Now());
  ASSERT_EQ(program_.Frames(1), -1);
  EXPECT_EQ(machine.PresentCount(), 1);
  std::vector<std::vector<uint32_t>> shown;
  machine.OnPresent([&](const std::vector<uint32_t>& frame) { shown.push_back(frame); });
  machine.Paint(program_.Now());
  const std::vector<uint32_t> before = machine.LastFrame();
  ASSERT_EQ(program_.Pump(), -1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], before);
}

class RenderingOnAWhiteBand : public Rendering {
 protected:
  RenderingOnAWhiteBand()
      : Rendering(MakeBitmap(
            640, 480, [](int32_t, int32_t y) { return y >= 100 && y < 110 ? 0xFFFFFFu : 0u; })) {}
};

TEST_F(RenderingOnAWhiteBand, ALostDisplayComesBackWithTheTerrainOfTheRun) {
  auto& machine = program_.Machine();
  machine.SetTimeSteps(1, 1);
  // A hole and a red block of the run, in the grid.
  S().Terrain[4 * (200 + 105 * 640) + 0] = 0;
  S().Terrain[4 * (200 + 105 * 640) + 1] = 0;
  S().Terrain[4 * (200 + 105 * 640) + 2] = 0;
  S().Terrain[4 * (210 + 105 * 640) + 0] = 0;
  S().Terrain[4 * (210 + 105 * 640) + 1] = 0;

  const size_t logBefore = program_.Log().size();
  const uint8_t* bound = S().Terrain.Grid();
  machine.DisplayLostAt(program_.Now());
  machine.DisplayRegainedAt(program_.Now() + 50);
  // The first frame's pump delivers the loss and its flip fails; the second waits it out.
  ASSERT_EQ(program_.Frames(2), -1);
  EXPECT_GE(program_.Now(), 50u) << "the frame did not wait for the display";

  EXPECT_EQ(S().Terrain.Grid(), bound);
  EXPECT_EQ(Cell(S(), 200, 105), 0u);
  EXPECT_EQ(Cell(S(), 210, 105), 0x00FF0000u);
  EXPECT_EQ(Pixel(200, 105), 0u);  // the view starts at (0, 0)
  EXPECT_EQ(Pixel(210, 105), 0x00FF0000u);
  EXPECT_EQ(Pixel(220, 105), 0x00FFFFFFu);
  const std::vector<std::string> log = program_.Log();
  EXPECT_EQ(
      std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end()),
      (std::vector<std::string>{"Creating another surface..", "    Done.",
                                "Copying blue boxes to other surface..", "    Done."}));
  // The markers are drawn again.
  EXPECT_EQ(Pixel(round32(double{S().Player.X} - 3), round32(double{S().Player.Y} - 5)), kMarker);

  machine.KeyDown(program_.Now(), platform::Key::Q);
  EXPECT_EQ(program_.Frames(1), 0);
}

// A log line that cannot be written while the display comes back leaves the picture alive: the
// frames go on showing the run, and the log's failure is reported when the run ends.
TEST_F(RenderingOnAWhiteBand, ALogLineThatFailsInTheRebuildNeitherFreezesThePictureNorIsLost) {
  auto& machine = program_.Machine();
  machine.DisplayLostAt(program_.Now());
  machine.DisplayRegainedAt(program_.Now() + 20);
  machine.FailOperation("WriteTextLine", platform::error::kPathAccess, 1);
  ASSERT_EQ(program_.Frames(2), -1);  // the loss, then the wait and the rebuild
  const int32_t flips = machine.PresentCount();
  ASSERT_EQ(program_.Frames(3), -1);
  EXPECT_EQ(machine.PresentCount(), flips + 3) << "the picture froze";

  machine.KeyDown(program_.Now(), platform::Key::Q);
  EXPECT_EQ(program_.Frames(1), kExitUnlogged);
  const std::string errorOutput = program_.StandardError();
  EXPECT_NE(errorOutput.find("Error.log cannot be written"), std::string::npos) << errorOutput;
}

}  // namespace
}  // namespace skarrow::testing
