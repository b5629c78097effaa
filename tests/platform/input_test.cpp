// Input on the headless back end: one read per device change, the mouse buffer, the focus and
// the window's requests in each pump's snapshot.
#include <gtest/gtest.h>

#include "machine.h"
#include "status_of.h"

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
  EXPECT_EQ(test_support::StatusOf([&] { PumpAt(10); }), status::kConnectionLost);
}

}  // namespace

// Controllers: their changes are heard only past the dead zones, several count as one, and
// the right stick moves the cursor by whole pixels at a speed that follows the push.
TEST_F(InputTest, APadAtRestOrInsideItsDeadZonesIsNotHeard) {
  Script().PadAxisMotion(10, 1, PadAxis::LeftX, 8000);
  Script().PadAxisMotion(10, 1, PadAxis::LeftY, -8000);
  Script().PadAxisMotion(10, 1, PadAxis::RightX, -8000);
  Script().PadAxisMotion(10, 1, PadAxis::RightY, 7000);
  Script().PadAxisMotion(10, 1, PadAxis::LeftTrigger, 8000);
  EXPECT_TRUE(PumpAt(20).Reads.empty());
  EXPECT_TRUE(PumpAt(120).Reads.empty());  // the right stick moved nothing meanwhile
}

TEST_F(InputTest, PadButtonsStickAndTriggersPastTheirDeadZonesAreHeld) {
  const struct {
    PadAxis Axis;
    int32_t Value;
    PadButton Held;
  } cases[] = {
      {PadAxis::LeftX, -8001, PadButton::LeftStickLeft},
      {PadAxis::LeftX, 8001, PadButton::LeftStickRight},
      {PadAxis::LeftY, -32768, PadButton::LeftStickUp},
      {PadAxis::LeftY, 32767, PadButton::LeftStickDown},
      {PadAxis::LeftTrigger, 8001, PadButton::LeftTrigger},
      {PadAxis::RightTrigger, 32767, PadButton::RightTrigger},
  };
  uint32_t time = 10;
  for (const auto& c : cases) {
    Script().PadAxisMotion(time, 1, c.Axis, c.Value);
    const InputSnapshot& pushed = PumpAt(time += 10);
    ASSERT_EQ(pushed.Reads.size(), 1u);
    EXPECT_EQ(pushed.Reads[0].Pads, PadSet({c.Held}));
    Script().PadAxisMotion(time, 1, c.Axis, 0);
    const InputSnapshot& released = PumpAt(time += 10);
    ASSERT_EQ(released.Reads.size(), 1u);
    EXPECT_EQ(released.Reads[0].Pads, PadSet());
  }
  Script().PadButtonDown(time, 1, PadButton::South);
  Script().KeyDown(time, Key::G);
  const InputSnapshot& both = PumpAt(time += 10);
  ASSERT_EQ(both.Reads.size(), 2u);
  // A key's read carries what the controllers hold, and the other way round.
  EXPECT_EQ(both.Reads[1].Pads, PadSet({PadButton::South}));
  EXPECT_TRUE(both.Reads[1].Keys.Down(Key::G));
}

TEST_F(InputTest, SeveralPadsHoldTogetherAndOnePulledOutLetsGoOfItsOwn) {
  Script().PadButtonDown(10, 1, PadButton::DpadRight);
  Script().PadButtonDown(10, 2, PadButton::DpadRight);  // already held by the first: no read
  Script().PadButtonDown(10, 2, PadButton::RightShoulder);
  const InputSnapshot& held = PumpAt(20);
  ASSERT_EQ(held.Reads.size(), 2u);
  EXPECT_EQ(held.Reads[1].Pads, PadSet({PadButton::DpadRight, PadButton::RightShoulder}));
  Script().PadRemoved(30, 2);
  const InputSnapshot& removed = PumpAt(40);
  ASSERT_EQ(removed.Reads.size(), 1u);
  EXPECT_EQ(removed.Reads[0].Pads, PadSet({PadButton::DpadRight}));
  Script().PadRemoved(50, 1);
  EXPECT_EQ(PumpAt(60).Reads.at(0).Pads, PadSet());
  Script().PadRemoved(70, 3);  // never heard of
  EXPECT_TRUE(PumpAt(80).Reads.empty());
}

TEST_F(InputTest, TheRightStickMovesTheCursorFasterTheFurtherItIsPushed) {
  // Full push: 8 pixels a pump; half-way past the dead zone: a quarter of that.
  uint32_t time = 0;
  auto movedByOnePump = [&](int32_t x, int32_t y) {
    Script().PadAxisMotion(time += 10, 1, PadAxis::RightX, x);
    Script().PadAxisMotion(time, 1, PadAxis::RightY, y);
    const InputSnapshot moved = PumpAt(time);  // a copy: the next pump reuses the snapshot
    Script().PadAxisMotion(time += 10, 1, PadAxis::RightX, 0);
    Script().PadAxisMotion(time, 1, PadAxis::RightY, 0);
    EXPECT_TRUE(PumpAt(time).Reads.empty());
    return moved.Reads.empty() ? std::vector<MouseItem>{} : Items(moved.Reads.back());
  };
  using K = MouseItem::Kind;
  EXPECT_EQ(movedByOnePump(32767, 0), (std::vector<MouseItem>{{K::MoveX, 8}}));
  EXPECT_EQ(movedByOnePump(-32768, 32767),
            (std::vector<MouseItem>{{K::MoveX, -8}, {K::MoveY, 8}}));
  EXPECT_EQ(movedByOnePump(8000 + (32767 - 8000) / 2 + 1, 0),
            (std::vector<MouseItem>{{K::MoveX, 2}}));
  EXPECT_EQ(movedByOnePump(0, -12000), (std::vector<MouseItem>{}));  // 0.2 of a pixel, dropped
}

TEST_F(InputTest, TheRightStickKeepsItsFractionsAndStopsWithoutTheFocus) {
  // A push of 0.75 past the dead zone: 8 * 0.5625 = 4.5 pixels a pump, so 4, 5, 4, 5.
  Script().PadAxisMotion(10, 1, PadAxis::RightX, 8000 + (32767 - 8000) * 3 / 4 + 1);
  std::vector<int32_t> moves;
  for (uint32_t time = 10; time <= 40; time += 10) {
    moves.push_back(PumpAt(time).Reads.back().Items[0].Value);
  }
  EXPECT_EQ(moves, (std::vector<int32_t>{4, 5, 4, 5}));
  Script().FocusLost(50);
  PumpAt(50);
  EXPECT_TRUE(PumpAt(60).Reads.empty());
}
