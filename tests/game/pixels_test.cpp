// Pixel transfers: BltMe's modes and pitches, particle drawing, the update queue.
#include <string>
#include <utility>

#include "game_test.h"

namespace game_test {
namespace {

// Checks each transfer by its whole destination buffer, so a write outside the expected pixels
// fails as surely as a wrong one inside. Destinations start from a known fill, and the expected
// pixels come from plain loops or fixed indices. BltMe runs on buffers alone; particle drawing
// goes through a bound pool, and the update queue is filled by dropping bombs on rock and emptied
// by DoBufferUpdate. The pixel mode in force at the call decides the bytes per pixel.
constexpr uint8_t kUntouched = 0xEE;

// Byte buffers with a recognisable source pattern.
std::vector<uint8_t> Pattern(size_t bytes) {
  std::vector<uint8_t> v(bytes);
  // The factor is odd, so the values repeat only after 256 bytes; in the 256-byte source below
  // each byte is unique and a wrong offset shows.
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
  return v;
}

TEST(Pixels, BltMeCopiesRectanglesByMode) {
  struct Row {
    const char* name;
    int32_t mode;
    int32_t width, height, dstX, dstY, dstPitch, srcX, srcY, srcPitch;
  };
  const Row rows[] = {
      {"four bytes, 3 x 2 at pitch 8", 1, 3, 2, 0, 0, 8, 0, 0, 8},
      {"four bytes, offsets and different pitches", 1, 3, 2, 2, 1, 8, 1, 2, 5},
      {"three bytes, offsets and different pitches", 2, 3, 2, 2, 1, 8, 1, 2, 5},
      {"only the low 16 bits count", 1, 0x10003, static_cast<int32_t>(0xFFFF0002u), 0x20001,
       0x10001, 0x30008, 0x10001, 0x40002, 0x50005},
      {"width 0", 1, 0, 2, 0, 0, 8, 0, 0, 8},
      {"height 0", 1, 3, 0, 0, 0, 8, 0, 0, 8},
      {"negative width", 1, -3, 2, 0, 0, 8, 0, 0, 8},
      {"mode 0", 0, 3, 2, 0, 0, 8, 0, 0, 8},
      {"mode 3", 3, 3, 2, 0, 0, 8, 0, 0, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    game::World world;
    world.InitGfxMode(row.mode);
    const int32_t bytes = row.mode == 2 ? 3 : 4;
    const std::vector<uint8_t> src = Pattern(8 * 8 * 4);
    std::vector<uint8_t> dst(8 * 8 * 4, kUntouched);
    world.BltMe(dst.data(), src.data(), row.width, row.height, row.dstX, row.dstY, row.dstPitch,
                row.srcX, row.srcY, row.srcPitch);

    // Keeps the low 16 bits with their sign: 0x10003 becomes 3, 0xFFFF0002 becomes 2 and -3 stays
    // -3.
    const auto low = [](int32_t v) { return static_cast<int32_t>(static_cast<int16_t>(v)); };
    const bool copies = (row.mode == 1 || row.mode == 2) && low(row.width) > 0 && low(row.height) > 0;
    std::vector<uint8_t> expected(dst.size(), kUntouched);
    for (int32_t y = 0; copies && y < low(row.height); ++y) {
      for (int32_t x = 0; x < low(row.width); ++x) {
        // Pitches count pixels, not bytes. In the second row of the table the first pixel goes
        // from (2 * 5 + 1) * 4 = 44 to (1 * 8 + 2) * 4 = 40.
        const size_t d = ((low(row.dstY) + y) * low(row.dstPitch) + low(row.dstX) + x) * bytes;
        const size_t s = ((low(row.srcY) + y) * low(row.srcPitch) + low(row.srcX) + x) * bytes;
        for (int32_t c = 0; c < 3; ++c) expected[d + c] = src[s + c];
        if (bytes == 4) expected[d + 3] = 0;
      }
    }
    EXPECT_EQ(dst, expected);
  }
}

TEST(Pixels, BltMeClearsTheSpareByte) {
  // Neither the source's 40 nor the old 4 may be left in the spare byte.
  const uint8_t src[4] = {10, 20, 30, 40};
  uint8_t dst[4] = {1, 2, 3, 4};
  game::World world;
  world.InitGfxMode(GfxMode4Bytes);
  world.BltMe(dst, src, 1, 1, 0, 0, 1, 0, 0, 1);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{10, 20, 30, 0}));
}

// A wide copy checks the whole row, whatever pixels the copy handles in bulk.
TEST(Pixels, BltMeCopiesLongRowsExactly) {
  // The copy is 1281 pixels wide, 1280 + 1, so bulk steps of any power of two from 2 to 256 leave
  // one last pixel over. It also starts at column 1, off the start of the buffer.
  constexpr int32_t kWidth = 1283, kHeight = 3;
  std::vector<uint32_t> src(kWidth * kHeight), dst(kWidth * kHeight, 0xEEEEEEEEu);
  // An odd factor gives every pixel a different value, even in the three bytes that are copied.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i * 2654435761u);
  game::World world;
  world.InitGfxMode(GfxMode4Bytes);
  world.BltMe(dst.data(), src.data(), kWidth - 2, kHeight, 1, 0, kWidth, 1, 0, kWidth);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      const bool inside = x >= 1 && x < kWidth - 1;
      ASSERT_EQ(dst[i], inside ? src[i] & 0x00FFFFFFu : 0xEEEEEEEEu) << x << ", " << y;
    }
  }
}

TEST(Pixels, RenderParticlesDrawsTheViewOnly) {
  constexpr int32_t kViewWidth = 64, kViewHeight = 48, kPitch = 80, kLeft = 90, kTop = 40;
  struct Row {
    const char* name;
    float x, y;
    int32_t pixel;  // -1 when not drawn
  };
  // Positions are truncated before the view's corner is taken off: 100.9 becomes 100 and then
  // column 10, giving pixel 10 * 80 + 10 = 810. The order matters at the edges, since 89.5 - 90 =
  // -0.5 would truncate to column 0 and be drawn, while 89 - 90 = -1 is outside.
  const Row rows[] = {
      {"inside, truncated", 100.9f, 50.2f, 10 * kPitch + 10},
      {"top-left of the view", 90.0f, 40.0f, 0},
      {"bottom-right of the view", 90 + kViewWidth - 0.1f, 40 + kViewHeight - 0.1f,
       (kViewHeight - 1) * kPitch + kViewWidth - 1},
      {"just right of the view", 90.0f + kViewWidth, 50.0f, -1},
      {"just left of the view", 89.5f, 50.0f, -1},
      {"just above the view", 95.0f, 39.9f, -1},
      {"just below the view", 95.0f, 40.0f + kViewHeight, -1},
  };
  // Only the low 16 bits of each argument count.
  for (const int32_t high : {0, 0x10000}) {
    for (int32_t mode : {1, 2}) {
      for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ", mode " + std::to_string(mode) +
                     (high ? ", high bits set" : ""));
        // The grid is larger than the view, so particles outside the view still lie in the world
        // and only the view's edges can reject them.
        TestWorld world(256, 128);
        world.InitGfxMode(mode);
        world.Bind();
        const Particle p = MakeParticle(row.x, row.y, 0, 0);
        world.AddParticle(p);
        const size_t bytes = mode == 1 ? 4 : 3;
        // One row more than the view, to show a pixel drawn just below it.
        std::vector<uint8_t> dst((kViewHeight + 1) * kPitch * bytes, kUntouched);
        // With the high bit set the width passed is 65600, which must act as 64.
        world.RenderParticles(dst.data(), kViewWidth + high, kViewHeight + high, kLeft + high,
                              kTop + high, kPitch + high);
        std::vector<uint8_t> expected(dst.size(), kUntouched);
        if (row.pixel >= 0) {
          for (size_t c = 0; c < 3; ++c) expected[row.pixel * bytes + c] = 255;
          if (mode == 1) expected[row.pixel * bytes + 3] = 0;
        }
        EXPECT_EQ(dst, expected);
      }
    }
  }
}

TEST(Pixels, RenderParticlesDrawsEveryLiveParticleAndNothingWhenEmptyOrModeless) {
  TestWorld world(64, 64);
  world.Bind();
  std::vector<uint32_t> dst(16 * 16, 0);
  world.RenderParticles(dst.data(), 16, 16, 0, 0, 16);
  EXPECT_EQ(dst, std::vector<uint32_t>(16 * 16, 0)) << "empty pool";

  // The last one is half a cell left of the grid: truncated toward zero, it is in column 0.
  for (const auto& [x, y] : {std::pair{1.0f, 1.0f}, {2.0f, 1.0f}, {3.0f, 1.0f}, {-0.5f, 2.0f}}) {
    const Particle p = MakeParticle(x, y, 0, 0);
    world.AddParticle(p);
  }
  // The pool holds live particles now, so only the mode can stop the drawing.
  world.InitGfxMode(0);
  world.RenderParticles(dst.data(), 16, 16, 0, 0, 16);
  EXPECT_EQ(dst, std::vector<uint32_t>(16 * 16, 0)) << "mode 0";

  world.InitGfxMode(1);
  world.RenderParticles(dst.data(), 16, 16, 0, 0, 16);
  std::vector<uint32_t> expected(16 * 16, 0);
  // Row 1 gives 16 + 1 to 16 + 3; the particle at -0.5, 2 gives 2 * 16 + 0 = 32.
  expected[17] = expected[18] = expected[19] = expected[32] = 0x00FFFFFFu;
  EXPECT_EQ(dst, expected);
}

// Queued rectangles are made by impacts: each bomb queues one crater.
TEST(Pixels, DoBufferUpdateCopiesTheQueueAndEmptiesIt) {
  TestWorld world(16, 16);
  world.Fill(0, 0, 16, 16, kRock);
  world.Bind();
  std::vector<uint32_t> screen(16 * 16, 0xEEEEEEEEu);
  world.DoBufferUpdate(screen.data());
  EXPECT_EQ(screen, std::vector<uint32_t>(16 * 16, 0xEEEEEEEEu)) << "nothing queued";

  DropBomb(world, 4, 4);
  DropBomb(world, 10, 10);
  world.At(4, 4) = 0x00123456u;  // the copy reads the grid as it is now
  world.DoBufferUpdate(screen.data());
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      // Each crater's rectangle reaches one cell round the impact, here columns and rows 3 to 5
      // and 9 to 11.
      const bool queued = (std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1) ||
                          (std::abs(x - 10) <= 1 && std::abs(y - 10) <= 1);
      EXPECT_EQ(screen[y * 16 + x], queued ? world.At(x, y) : 0xEEEEEEEEu) << x << ", " << y;
    }
  }

  const std::vector<uint32_t> before = screen;
  // A rectangle still queued would bring this fresh fill to the screen.
  world.Fill(0, 0, 16, 16, 0x00010101u);
  world.DoBufferUpdate(screen.data());
  EXPECT_EQ(screen, before) << "the queue was emptied";

  DropBomb(world, 6, 6);
  world.ClearBufferUpdate();
  world.DoBufferUpdate(screen.data());
  EXPECT_EQ(screen, before) << "cleared";

  DropBomb(world, 6, 6);
  world.InitGfxMode(0);
  world.DoBufferUpdate(screen.data());
  EXPECT_EQ(screen, before) << "mode 0 writes nothing";
  // In mode 0 a kept rectangle could not show, so the mode goes back before the second call.
  world.InitGfxMode(1);
  world.DoBufferUpdate(screen.data());
  EXPECT_EQ(screen, before) << "mode 0 still emptied the queue";
}

// In three-byte mode the grid's four-byte cells are converted to three-byte pixels.
TEST(Pixels, DoBufferUpdateWritesThreeBytePixelsInModeTwo) {
  TestWorld world(8, 8);
  world.Fill(0, 0, 8, 8, 0x7F332211u);
  world.Bind();
  DropBomb(world, 3, 3);
  // Three different bytes show their order: the low byte AA goes to offset (3 * 8 + 3) * 3 = 81,
  // then BB and CC.
  world.At(3, 3) = 0x00CCBBAAu;
  world.InitGfxMode(2);
  std::vector<uint8_t> screen(8 * 8 * 3, kUntouched);
  world.DoBufferUpdate(screen.data());
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const bool queued = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
      const uint32_t cell = world.At(x, y);
      for (int32_t c = 0; c < 3; ++c) {
        const uint8_t want = queued ? static_cast<uint8_t>(cell >> (8 * c)) : kUntouched;
        EXPECT_EQ(screen[(y * 8 + x) * 3 + c], want) << x << ", " << y << " byte " << c;
      }
    }
  }
}

}  // namespace
}  // namespace game_test
