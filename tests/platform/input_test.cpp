// Input on the headless back end: one read per device change, the mouse buffer, the focus and
// the window's requests in each pump's snapshot.
#include <gtest/gtest.h>

#include "machine.h"

namespace {

using namespace platform;
using platform::headless::HeadlessBackend;
using platform_test::Machine;

struct InputTest : ::testing::Test {
  InputTest() {
    input().Open();
    input().OpenKeyboard();
    input().OpenMouse();
  }

  platform::Input& input() { return machine.platform.Input(); }
  HeadlessBackend& Script() { return machine.backend; }
  // Advances the clock to time and pumps once.
  const InputSnapshot& PumpAt(uint32_t time) {
    Script().SetTime(time);
    return input().Poll();
  }
  static std::vector<MouseItem> Items(const ControlsRead& read) {
    return {read.Items.begin(), read.Items.begin() + read.ItemCount};
  }

  Machine machine;
};

TEST_F(InputTest, EveryChangeMakesOneReadAndRepeatsNone) {
  Script().KeyDown(10, Key::Q);
  Script().KeyRepeat(11, Key::Q);
  Script().KeyDown(12, Key::Q);  // already down: no change
  Script().MouseMove(13, 0, 0);  // no movement: no change
  Script().KeyUp(14, Key::Q);
  Script().MouseButtonDown(15, MouseButton::Left);
  Script().MouseButtonDown(16, MouseButton::Left);
  const InputSnapshot& snapshot = PumpAt(20);
  ASSERT_EQ(snapshot.Reads.size(), 3u);
  // Each read sees the keys as its own change left them: a tap between two pumps is seen down.
  EXPECT_TRUE(snapshot.Reads[0].Keys.Down(Key::Q));
  EXPECT_FALSE(snapshot.Reads[1].Keys.Down(Key::Q));
  EXPECT_EQ(Items(snapshot.Reads[2]),
            (std::vector<MouseItem>{{MouseItem::Kind::LeftButton, 1}}));
  EXPECT_TRUE(PumpAt(30).Reads.empty());
}

TEST_F(InputTest, AMoveOfBothAxesIsOneReadOfTwoItems) {
  Script().MouseMove(10, 3, -4);
  Script().MouseMove(10, 0, 5);
  Script().MouseButtonDown(10, MouseButton::Right);
  Script().MouseButtonUp(10, MouseButton::Right);
  const InputSnapshot& snapshot = PumpAt(10);
  using Kind = MouseItem::Kind;
  ASSERT_EQ(snapshot.Reads.size(), 4u);
  EXPECT_EQ(Items(snapshot.Reads[0]), (std::vector<MouseItem>{{Kind::MoveX, 3}, {Kind::MoveY, -4}}));
  EXPECT_EQ(Items(snapshot.Reads[1]), (std::vector<MouseItem>{{Kind::MoveY, 5}}));
  EXPECT_EQ(Items(snapshot.Reads[2]), (std::vector<MouseItem>{{Kind::RightButton, 1}}));
  EXPECT_EQ(Items(snapshot.Reads[3]), (std::vector<MouseItem>{{Kind::RightButton, 0}}));
}

TEST_F(InputTest, LosingTheFocusLetsTheMouseGoUntilItComesBack) {
  ASSERT_TRUE(Script().MouseCaptured());
  Script().FocusLost(10);
  Script().MouseMove(11, 5, 0);                     // not heard
  Script().MouseButtonDown(12, MouseButton::Left);  // not heard either
  Script().KeyDown(13, Key::G);                     // the keyboard still is
  const InputSnapshot& lost = PumpAt(20);
  ASSERT_EQ(lost.Reads.size(), 2u);
  for (const ControlsRead& read : lost.Reads) {
    EXPECT_TRUE(read.MouseUnreadable);
    EXPECT_EQ(read.ItemCount, 0);
  }
  EXPECT_TRUE(lost.Reads[1].Keys.Down(Key::G));
  EXPECT_FALSE(Script().MouseCaptured());
  // Each unreadable read lets the mouse go and centres the cursor on the 1920 x 1080 screen.
  ASSERT_EQ(Script().CursorMoves().size(), 2u);
  EXPECT_EQ(Script().CursorMoves().back().X, 960);
  EXPECT_EQ(Script().CursorMoves().back().Y, 540);

  Script().FocusGained(30);
  Script().MouseButtonUp(30, MouseButton::Left);  // before the focus's read: not heard
  const InputSnapshot& back = PumpAt(30);
  ASSERT_EQ(back.Reads.size(), 1u);
  EXPECT_TRUE(back.Reads[0].FocusRegained);
  EXPECT_FALSE(back.Reads[0].MouseUnreadable);
  EXPECT_TRUE(Script().MouseCaptured());
  Script().MouseButtonDown(40, MouseButton::Left);
  EXPECT_EQ(PumpAt(40).Reads.at(0).ItemCount, 1);
}

TEST_F(InputTest, TheMouseBufferKeepsTheNewestFifteen) {
  // The buffer is read at each change, so it never holds more than one change's items; a
  // mouse that cannot be captured buffers nothing at all.
  for (int32_t i = 1; i <= 20; ++i) Script().MouseMove(10, i, i);
  const InputSnapshot& snapshot = PumpAt(10);
  ASSERT_EQ(snapshot.Reads.size(), 20u);
  EXPECT_EQ(snapshot.Reads.back().Items[0].Value, 20);
  EXPECT_EQ(kMouseBufferItems, 15u);
}

TEST_F(InputTest, TheWindowsRequestsComeAfterTheChangesAndNothingAfterAClose) {
  Script().Paint(10);
  Script().Paint(10);
  Script().FocusGained(10);
  Script().Close(10);
  Script().FocusGained(10);
  Script().KeyDown(10, Key::Space);
  const InputSnapshot& snapshot = PumpAt(10);
  EXPECT_EQ(snapshot.Redraws, 2);
  EXPECT_TRUE(snapshot.QuitRequested);
  ASSERT_EQ(snapshot.Reads.size(), 2u);  // the key's change, then the first focus's read
  EXPECT_FALSE(snapshot.Reads[0].FocusRegained);
  EXPECT_TRUE(snapshot.Reads[1].FocusRegained);
  EXPECT_EQ(Script().PendingEvents(), 0u);
}

TEST_F(InputTest, ClosedInputReadsNothingAndLetsTheMouseGo) {
  input().Close();
  EXPECT_FALSE(Script().MouseCaptured());
  Script().KeyDown(10, Key::Q);
  Script().MouseMove(10, 1, 1);
  EXPECT_TRUE(PumpAt(10).Reads.empty());
}

TEST_F(InputTest, ALostDisplayConnectionFailsThePoll) {
  Script().ConnectionLostAt(10);
  EXPECT_EQ(platform_test::StatusOf([&] { PumpAt(10); }), status::kConnectionLost);
}

}  // namespace
