// Surfaces, copies, text and flipping on the headless back end.
#include <gtest/gtest.h>

#include <cstring>

#include "machine.h"

namespace {

using namespace platform;
using platform_test::Machine;
using platform_test::StatusOf;

// Drives drawing surfaces on a simulated machine and checks the pixels, thrown status numbers and
// flip records that result. The fixture sets up a 640 x 480, 32-bit display before a test body
// runs, and the tests then create surfaces from small descriptions like this one. Copy tests rely
// on surfaces whose pixels encode their own position, so a wrong offset shows up as a wrong
// number. Bad calls go through StatusOf, which turns a thrown error into its number and gives 0
// when nothing is thrown. Display loss and timing are scripted on the back end, so the tests wait
// for no real screen or clock.
SurfaceDesc OffScreen(int32_t width, int32_t height) {
  return SurfaceDesc{
      DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, width, height, 0, nullptr};
}

// Width and height stay 0 because the primary takes its size from the display mode; the flip test
// sees 640 x 480 on its back buffer. Exactly one back buffer is asked for, and two are refused.
constexpr SurfaceDesc kPrimary{DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                               DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 0, 0, 1,
                               nullptr};

// GoogleTest builds a new fixture for each test, so clock settings, flip counts and injected
// failures do not carry over.
struct Display : ::testing::Test {
  Display() {
    draw = machine.Dx().DirectDrawCreate("");
    // The cooperative level has to come before the display mode: without it SetDisplayMode fails
    // with kNoExclusiveMode.
    draw->SetCooperativeLevel(kMainWindow, 81);
    draw->SetDisplayMode(640, 480, 32, 0, 0);
  }

  // A surface whose pixel (x, y) holds the value 1 + x + 100 * y.
  std::shared_ptr<Surface> Numbered(int32_t width, int32_t height) {
    auto surface = draw->CreateSurface(OffScreen(width, height));
    auto* pixels = reinterpret_cast<uint32_t*>(surface->Lock({0, 0, width, height}, DDLOCK_WAIT));
    // Values start at 1 so that a copied pixel differs from the 0 of an untouched one, and they
    // stay unique while the width is at most 100. Pixel (2, 1) holds 1 + 2 + 100 = 103. Indexing
    // by y * width needs rows without padding.
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) pixels[y * width + x] = 1 + x + 100 * y;
    surface->Unlock({0, 0, width, height});
    return surface;
  }

  // Declared before draw, so it is destroyed after it and outlives the fixture's reference to the
  // DirectDraw object.
  Machine machine;
  std::shared_ptr<DirectDraw> draw;
};

TEST_F(Display, LockGivesPixelZeroWithUnpaddedRows) {
  auto surface = draw->CreateSurface(OffScreen(13, 7));  // odd width: no padding may appear
  uint8_t* first = surface->Lock({0, 0, 13, 7}, DDLOCK_WAIT);
  EXPECT_EQ(first, reinterpret_cast<const uint8_t*>(surface->Pixels().data()));
  // Pixel (5, 3) lies 3 rows of 13 x 4 bytes and 5 pixels in, bytes blue, green, red, spare.
  const uint8_t bgr[4] = {0x10, 0x20, 0x30, 0};
  // The byte offset is (39 + 5) * 4 = 176, which is pixel 44 of the surface.
  std::memcpy(first + (3 * 13 + 5) * 4, bgr, 4);
  surface->Unlock({0, 0, 13, 7});
  // Read as a little-endian word, the first byte is the lowest: 10 20 30 00 becomes 0x00302010,
  // with blue in the low byte.
  EXPECT_EQ(surface->Pixels()[3 * 13 + 5], 0x00302010U);
  // Locking a part gives the address of that part's corner, here 15 pixels or 60 bytes in, while
  // rows keep the full surface's stride.
  EXPECT_EQ(surface->Lock({2, 1, 4, 3}, DDLOCK_WAIT), first + (1 * 13 + 2) * 4);
  surface->Unlock({});
}

TEST_F(Display, ASurfaceOverGivenMemorySharesItAndKeepsItAlive) {
  std::shared_ptr<PixelMemory> memory = PixelMemory::Allocate(6 * 4, "a test block");
  EXPECT_EQ(memory->Data()[23], 0u) << "fresh memory is zero";
  SurfaceDesc over = OffScreen(6, 4);
  over.Flags |= DDSD_LPSURFACE;
  // The description carries a raw pointer, yet the surface must end up sharing ownership, as the
  // reset below proves.
  over.Memory = memory.get();
  auto surface = draw->CreateSurface(over);
  // An empty rect locks the whole surface, and the address shows that the block is used in place,
  // not copied.
  EXPECT_EQ(surface->Lock({}, DDLOCK_WAIT), reinterpret_cast<uint8_t*>(memory->Data()));
  surface->Unlock({});
  surface->BltFast(1, 1, *Numbered(2, 2), {}, DDBLTFAST_WAIT);
  // The 2 x 2 source lands at (1, 1), so target pixel (2, 1), index 8, receives source pixel (1,
  // 0), whose value is 2.
  EXPECT_EQ(memory->Data()[1 * 6 + 2], 2u) << "what the surface draws lands in the memory";

  const uint32_t* pixels = memory->Data();
  memory.reset();
  EXPECT_EQ(surface->Pixels().data(), pixels) << "the surface holds the memory alive";
  EXPECT_EQ(surface->Pixels()[1 * 6 + 1], 1u);

  // 7 x 4 needs 28 pixels and the block has 24. A size that fits is a precondition, as is a
  // non-null pointer once DDSD_LPSURFACE is set.
  SurfaceDesc tooLarge = OffScreen(7, 4);
  tooLarge.Flags |= DDSD_LPSURFACE;
  tooLarge.Memory = surface->Memory().get();
  EXPECT_EQ(StatusOf([&] { draw->CreateSurface(tooLarge); }), status::kInvalidArgument);
  tooLarge.Memory = nullptr;
  EXPECT_EQ(StatusOf([&] { draw->CreateSurface(tooLarge); }), status::kInvalidArgument);
}

TEST_F(Display, LockAndUnlockRejectBadUse) {
  auto surface = draw->CreateSurface(OffScreen(8, 8));
  EXPECT_EQ(StatusOf([&] { surface->Unlock({}); }), status::kNotLocked);
  // Lock does not clip as BltFast does: a right edge of 9 on a surface 8 wide is an error.
  EXPECT_EQ(StatusOf([&] { surface->Lock({0, 0, 9, 8}, DDLOCK_WAIT); }), status::kInvalidRect);
  // Only the all-zero rect stands for the whole surface; one with equal left and right edges
  // elsewhere is refused.
  EXPECT_EQ(StatusOf([&] { surface->Lock({4, 0, 4, 8}, DDLOCK_WAIT); }), status::kInvalidRect);
  // A surface left locked (a caller's failure between the two) can be locked again.
  surface->Lock({}, DDLOCK_WAIT);
  EXPECT_EQ(StatusOf([&] { surface->Lock({}, DDLOCK_WAIT); }), 0);
}

TEST_F(Display, BltFastClipsToBothSurfaces) {
  struct Case {
    const char* name;
    int32_t x, y;
    Rect source;
    Rect expectedTarget;   // where pixels land in the 10 x 8 target
    int32_t sourceLeft, sourceTop;  // which source pixel lands at the target rect's corner
  };
  // Clipping one side must shift the other. At (-2, -1) a 4 x 4 source would cover x -2 to 2 and y
  // -1 to 3; the part left is 2 x 3, starting at source pixel (2, 1). A source rect starting at x
  // -2 loses two columns, so its target moves from x 3 to x 5.
  const Case cases[] = {
      {"inside", 2, 3, {1, 1, 4, 3}, {2, 3, 5, 5}, 1, 1},
      {"at the right and bottom edges", 7, 6, {0, 0, 3, 2}, {7, 6, 10, 8}, 0, 0},
      {"beyond the right and bottom edges", 8, 7, {0, 0, 4, 4}, {8, 7, 10, 8}, 0, 0},
      {"beyond the left and top edges", -2, -1, {0, 0, 4, 4}, {0, 0, 2, 3}, 2, 1},
      {"source rect beyond its surface", 0, 0, {4, 4, 9, 9}, {0, 0, 2, 2}, 4, 4},
      {"source rect left of its surface", 3, 3, {-2, 0, 2, 2}, {5, 3, 7, 5}, 0, 0},
      {"wholly outside the target", 20, 20, {0, 0, 3, 3}, {0, 0, 0, 0}, 0, 0},
      {"whole source as an empty rect", 0, 0, {0, 0, 0, 0}, {0, 0, 6, 6}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = Numbered(6, 6);
    auto target = draw->CreateSurface(OffScreen(10, 8));
    // A copy clipped away entirely also reports kOk and leaves the target alone.
    EXPECT_EQ(target->BltFast(c.x, c.y, *source, c.source, DDBLTFAST_WAIT), status::kOk);
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 10; ++x) {
        const bool inside = x >= c.expectedTarget.Left && x < c.expectedTarget.Right &&
                            y >= c.expectedTarget.Top && y < c.expectedTarget.Bottom;
        // In the first case target pixel (3, 4) comes from source pixel (2, 2): 1 + 2 + 100 * 2 =
        // 203. Outside the rect the 0 of a new surface must remain, which is why the target is
        // created anew for each case.
        const uint32_t expected =
            inside ? 1 + (c.sourceLeft + x - c.expectedTarget.Left) +
                         100 * (c.sourceTop + y - c.expectedTarget.Top)
                   : 0;
        ASSERT_EQ(target->Pixels()[y * 10 + x], expected) << "at " << x << ", " << y;
      }
    }
  }
}

// Source and target overlap by one pixel diagonally, so the copy must not read rows it has already
// overwritten. Working from the top row down would carry the first row along and leave 1 at (3, 3)
// instead of 203.
TEST_F(Display, BltFastWithinOneSurfaceCopiesOverlappingRows) {
  auto surface = Numbered(4, 4);
  surface->BltFast(1, 1, *surface, {0, 0, 3, 3}, DDBLTFAST_WAIT);
  for (int32_t y = 1; y < 4; ++y)
    for (int32_t x = 1; x < 4; ++x) {
      EXPECT_EQ(surface->Pixels()[y * 4 + x], 1u + (x - 1) + 100 * (y - 1));
    }
}

TEST_F(Display, BltFastRejectsInvertedRectsAndColourKeys) {
  auto source = Numbered(4, 4);
  auto target = draw->CreateSurface(OffScreen(4, 4));
  // Left 3 lies beyond right 1. Such a rect is an error, unlike one that merely reaches outside
  // its surface.
  EXPECT_EQ(StatusOf([&] { target->BltFast(0, 0, *source, {3, 0, 1, 2}, DDBLTFAST_WAIT); }),
            status::kInvalidRect);
  EXPECT_EQ(StatusOf([&] { target->BltFast(0, 0, *source, {0, 0, 2, 2}, 1); }),
            status::kInvalidArgument);
}

TEST_F(Display, DrawTextPutsForeColourPixelsAtThePosition) {
  auto surface = draw->CreateSurface(OffScreen(200, 60));
  surface->SetForeColor(255, 0, 0);
  surface->SetFont(Font{"Terminal", 9, false});
  surface->DrawText(50, 20, "FPS: 60", false);

  // The bounds start at the opposite extremes so that the first coloured pixel sets all four; with
  // no text drawn, the count of strong pixels stays 0 and fails.
  int32_t left = 200, top = 60, right = -1, bottom = -1, strong = 0;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const uint32_t pixel = surface->Pixels()[y * 200 + x];
      if (pixel == 0) continue;
      // The mask keeps all bits except red. Partly covered edge pixels may hold any shade of red,
      // but no blue or green.
      ASSERT_EQ(pixel & 0xFF00FFFFU, 0u) << "only red may be blended in, at " << x << ", " << y;
      strong += (pixel >> 16) > 128;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(strong, 30);
  EXPECT_GE(left, 50);
  // The first glyph may leave a small gap before its ink, hence two pixels of slack.
  EXPECT_LE(left, 52);
  EXPECT_GE(top, 20);
  EXPECT_LE(bottom, 20 + 15) << "9 points at 96 dots per inch stay within a 15-pixel line";
  EXPECT_GT(right, left + 30);
}

TEST_F(Display, DrawTextBlendsOverWhatIsThereAndClips) {
  auto surface = draw->CreateSurface(OffScreen(20, 10));
  std::vector<uint32_t> before(200, 0x000000FFU);  // blue everywhere
  std::memcpy(surface->Lock({}, DDLOCK_WAIT), before.data(), 800);
  surface->Unlock({});
  surface->SetForeColor(255, 255, 255);
  surface->DrawText(12, -4, "WWWWWW", false);  // reaches past the right and top edges
  const auto& pixels = surface->Pixels();
  // White and the background both have blue 255, so blending at any coverage must leave blue at
  // 255; a lower value means the old pixel was not blended in.
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.begin() + 10 * 20,
                          [](uint32_t p) { return (p & 0xFF) == 0xFF; }))
      << "blue stays under white text";
  int32_t changedLeft = 0, changedRight = 0;
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      if (pixels[y * 20 + x] == 0x000000FFU) continue;
      (x < 12 ? changedLeft : changedRight) += 1;
    }
  }
  EXPECT_EQ(changedLeft, 0) << "nothing is drawn left of x 12";
  EXPECT_GT(changedRight, 0);
}

TEST_F(Display, FlipPresentsTheBackBufferWithItsVsyncFlag) {
  auto primary = draw->CreateSurface(kPrimary);
  auto back = primary->GetAttachedSurface(DDSCAPS_BACKBUFFER);
  ASSERT_EQ(back->Width(), 640);
  ASSERT_EQ(back->Height(), 480);
  reinterpret_cast<uint32_t*>(back->Lock({}, DDLOCK_WAIT))[640 * 2 + 3] = 0x00ABCDEFU;
  back->Unlock({});

  machine.backend.SetTime(100);
  machine.backend.SetTimeSteps(16, 0);
  primary->Flip(nullptr, DDFLIP_NOVSYNC);
  primary->Flip(nullptr, DDFLIP_WAIT);
  // Naming the attached back buffer is accepted just like passing null.
  primary->Flip(back.get(), DDFLIP_WAIT);

  ASSERT_EQ(machine.backend.FlipCount(), 3);
  const auto& flips = machine.backend.Flips();
  EXPECT_FALSE(flips[0].VSync);
  EXPECT_TRUE(flips[1].VSync);
  EXPECT_EQ(flips[1].TimeMs, 116u);
  ASSERT_EQ(machine.backend.FrameWidth(), 640);
  // Flipping exchanges the two pictures, so the marked pixel is in front after the first flip,
  // behind after the second and in front again after the third. An even number of flips would
  // reverse these expectations.
  EXPECT_EQ(machine.backend.LastFrame()[640 * 2 + 3], 0x00ABCDEFU);
  EXPECT_EQ(primary->Pixels()[640 * 2 + 3], 0x00ABCDEFU) << "the primary shows what was flipped";
  EXPECT_EQ(back->Pixels()[640 * 2 + 3], 0u) << "the back buffer holds the picture shown before";
  EXPECT_EQ(StatusOf([&] { back->Flip(nullptr, DDFLIP_WAIT); }), status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { primary->Flip(nullptr, 2); }), status::kInvalidArgument);
}

TEST_F(Display, LostDisplayRefusesFlipsUntilItIsBack) {
  auto primary = draw->CreateSurface(kPrimary);
  auto back = primary->GetAttachedSurface(DDSCAPS_BACKBUFFER);
  auto terrain = draw->CreateSurface(OffScreen(4, 4));
  machine.backend.DisplayLostAt(10);
  machine.backend.DisplayRegainedAt(20);

  machine.backend.SetTime(10);
  // The scripted loss is due at time 10; the clock is set and input polled before the display's
  // state is checked.
  machine.platform.Input().Poll();
  EXPECT_EQ(draw->TestCooperativeLevel(), status::kNoExclusiveMode);
  EXPECT_EQ(StatusOf([&] { primary->Flip(nullptr, DDFLIP_NOVSYNC); }), status::kSurfaceLost);
  EXPECT_EQ(StatusOf([&] { draw->RestoreAllSurfaces(); }), status::kNoExclusiveMode);
  EXPECT_NE(terrain->Lock({}, DDLOCK_WAIT), nullptr) << "memory surfaces lock while lost";
  terrain->Unlock({});
  EXPECT_EQ(back->BltFast(0, 0, *terrain, {}, DDBLTFAST_WAIT), status::kOk);
  // The refused flip must not have reached the back end.
  EXPECT_EQ(machine.backend.FlipCount(), 0);

  machine.backend.SetTime(20);
  machine.platform.Input().Poll();
  EXPECT_EQ(draw->TestCooperativeLevel(), status::kOk);
  draw->RestoreAllSurfaces();
  primary->Flip(nullptr, DDFLIP_NOVSYNC);
  EXPECT_EQ(machine.backend.FlipCount(), 1);
}

TEST_F(Display, SetupChecksItsArguments) {
  const WindowHandle window = kMainWindow;
  // This object has no cooperative level yet, so the refusals below come from that alone; the
  // fixture's own object already has one.
  auto fresh = machine.Dx().DirectDrawCreate("");
  EXPECT_EQ(StatusOf([&] { machine.Dx().DirectDrawCreate("other"); }), status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { fresh->SetDisplayMode(640, 480, 32, 0, 0); }), status::kNoExclusiveMode);
  EXPECT_EQ(StatusOf([&] { fresh->CreateSurface(kPrimary); }), status::kNoExclusiveMode);
  EXPECT_EQ(StatusOf([&] { fresh->SetCooperativeLevel(window, DDSCL_EXCLUSIVE); }),
            status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { fresh->SetCooperativeLevel(window + 1, DDSCL_NORMAL); }),
            status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { draw->SetDisplayMode(640, 480, 16, 0, 0); }), status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { draw->CreateSurface(OffScreen(0, 10)); }), status::kInvalidArgument);
  SurfaceDesc twoBuffers = kPrimary;
  twoBuffers.BackBufferCount = 2;
  EXPECT_EQ(StatusOf([&] { draw->CreateSurface(twoBuffers); }), status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] {
              draw->CreateSurface(OffScreen(4, 4))->GetAttachedSurface(DDSCAPS_BACKBUFFER);
            }),
            status::kInvalidArgument);

  draw->RestoreDisplayMode();
  draw->SetCooperativeLevel(window, DDSCL_NORMAL);
  EXPECT_FALSE(draw->DisplayModeSet());
  EXPECT_EQ(draw->CooperativeLevel(), DDSCL_NORMAL);
}

TEST_F(Display, InjectedFailuresNameTheOperation) {
  // The last argument limits the failure to one call, so the same call succeeds further down.
  machine.backend.FailOperation("SetDisplayMode", status::kGeneric, 1);
  try {
    draw->SetDisplayMode(640, 480, 32, 0, 0);
    FAIL() << "no failure";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), status::kGeneric);
    // A search backwards from position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(error.Description().rfind("SetDisplayMode: ", 0), 0u) << error.Description();
  }
  draw->SetDisplayMode(640, 480, 32, 0, 0);  // only the next call failed
  machine.backend.FailOperation("TestCooperativeLevel", status::kSurfaceLost);
  // TestCooperativeLevel returns the injected status, where SetDisplayMode throws it.
  EXPECT_EQ(draw->TestCooperativeLevel(), status::kSurfaceLost);
}

}  // namespace
