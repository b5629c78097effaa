// The input handler on the headless devices: each pump delivers the scripted events and runs
// one callback per device change.
#include "input.h"

#include <gtest/gtest.h>

#include "program.h"

namespace skarrow::testing {
namespace {

using platform::MouseButton;

class InputHandler : public ::testing::Test {
 protected:
  InputHandler() : program_(MakeBitmap(640, 480)) { program_.Start(); }

  platform::headless::HeadlessBackend& Machine() { return program_.Machine(); }
  State& S() { return program_.Shared(); }
  uint32_t Now() { return program_.Now(); }
  // Delivers what is due and runs the callbacks, without a frame.
  void Pump() { S().Platform.MainWindow().DoEvents(); }

  Program program_;
};

TEST_F(InputHandler, CursorMovesByTheMeanOfTheLastThreeDeltas) {
  for (float expected : {2.0f, 6.0f, 12.0f}) {
    Machine().MouseMove(Now(), 6, 0);
    Pump();
    EXPECT_FLOAT_EQ(S().CursorX, expected);
  }
  EXPECT_FLOAT_EQ(S().CursorY, 0.0f);
}

TEST_F(InputHandler, AnAxisWithoutAnItemRecordsZeroForItsCallback) {
  // Each move carries an x item and then a y item in one callback.
  Machine().MouseMove(Now(), 3, 3);
  Pump();
  EXPECT_FLOAT_EQ(S().CursorX, 1.0f);
  EXPECT_FLOAT_EQ(S().CursorY, 1.0f);
  Machine().MouseMove(Now(), 3, 3);
  Pump();
  EXPECT_FLOAT_EQ(S().CursorX, 1.0f + 3.0f);
  EXPECT_FLOAT_EQ(S().CursorY, 1.0f + 2.0f);
}

TEST_F(InputHandler, AButtonItemAgesTheHistoryAndSetsItsFlag) {
  // Every change has a callback of its own. The move's callback moves the cursor by
  // (6 + 0 + 0) / 3; each button's callback records its dx of 0 without moving it.
  Machine().MouseMove(Now(), 6, 0);
  Machine().MouseButtonDown(Now(), MouseButton::Left);
  Machine().MouseButtonDown(Now(), MouseButton::Right);
  Pump();
  EXPECT_FLOAT_EQ(S().CursorX, 2.0f);
  EXPECT_EQ(S().LeftButtonDown, kTrue);
  EXPECT_EQ(S().RightButtonDown, kTrue);
  // The two button items pushed the move out of the history: (6 + 0 + 0) / 3 again, where a
  // history without them would give (6 + 6 + 0) / 3.
  Machine().MouseMove(Now(), 6, 0);
  Machine().MouseButtonUp(Now(), MouseButton::Left);
  Pump();
  EXPECT_FLOAT_EQ(S().CursorX, 4.0f);
  EXPECT_EQ(S().LeftButtonDown, kFalse);
  EXPECT_EQ(S().RightButtonDown, kTrue);
}

TEST_F(InputHandler, HoldingTheJumpKeyRequestsOneJumpPerPress) {
  Machine().KeyDown(Now(), key::kLeftAlt);
  Pump();
  EXPECT_EQ(S().JumpRequested, kTrue);
  S().JumpRequested = kFalse;        // as the frame consumes it
  Machine().MouseMove(Now(), 1, 0);  // another callback while the key is held
  Pump();
  EXPECT_EQ(S().JumpRequested, kFalse);
  Machine().KeyUp(Now(), key::kLeftAlt);
  Pump();
  Machine().KeyDown(Now(), key::kLeftAlt);
  Pump();
  EXPECT_EQ(S().JumpRequested, kTrue);
}

TEST_F(InputHandler, KeysSetTheirFlagsInEveryCallback) {
  struct Held {
    int code;
    Flag State::*flag;
  };
  const Held keys[] = {{key::kR, &State::AimUp},
                       {key::kG, &State::WalkRight},
                       {key::kD, &State::WalkLeft},
                       {key::kF, &State::AimDown},
                       {key::kLeftCtrl, &State::FireKeyDown},
                       {key::kSpace, &State::PushKeyDown}};
  for (const Held& held : keys) {
    SCOPED_TRACE(held.code);
    Machine().KeyDown(Now(), held.code);
    Pump();
    EXPECT_EQ(S().*held.flag, kTrue);
    Machine().KeyUp(Now(), held.code);
    Pump();
    EXPECT_EQ(S().*held.flag, kFalse);
  }
}

TEST_F(InputHandler, ToggleKeysActInEveryCallbackThatSeesThemDown) {
  Machine().KeyDown(Now(), key::kV);
  Pump();
  EXPECT_EQ(S().FlipFlags, platform::DDFLIP_WAIT);
  Machine().MouseMove(Now(), 1, 0);
  Pump();
  EXPECT_EQ(S().FlipFlags, platform::DDFLIP_NOVSYNC);
  Machine().MouseMove(Now(), 1, 0);
  Pump();
  EXPECT_EQ(S().FlipFlags, platform::DDFLIP_WAIT);

  Machine().KeyUp(Now(), key::kV);
  Machine().KeyDown(Now(), key::kC);
  Machine().KeyDown(Now(), key::kB);
  // Three changes, three callbacks, each reading the keyboard as its change left it: V up in
  // all three, C down in the last two, B in the last one.
  Pump();
  EXPECT_EQ(S().FlipFlags, platform::DDFLIP_WAIT);
  EXPECT_EQ(S().RefreshAlways, kFalse);  // toggled twice
  EXPECT_EQ(S().InertShots, kTrue);
}

TEST_F(InputHandler, AFailedKeyboardReadKeepsTheKeysAsTheyWere) {
  Machine().KeyDown(Now(), key::kG);
  Pump();
  ASSERT_EQ(S().WalkRight, kTrue);
  Machine().FailOperation("Keyboard.GetDeviceState", platform::status::kGeneric, 1);
  Machine().KeyUp(Now(), key::kG);
  Pump();
  EXPECT_EQ(S().WalkRight, kTrue);
  Machine().MouseMove(Now(), 1, 0);  // the next callback reads the keyboard again
  Pump();
  EXPECT_EQ(S().WalkRight, kFalse);
}

TEST_F(InputHandler, AKeyboardThatIsNotAcquiredIsAcquiredAgain) {
  S().Keyboard->Unacquire();
  Machine().KeyDown(Now(), key::kG);  // not signalled: the keyboard is not acquired
  Machine().MouseMove(Now(), 1, 0);
  Pump();
  EXPECT_EQ(S().WalkRight, kFalse);  // this callback's read failed and acquired the keyboard
  Machine().MouseMove(Now(), 1, 0);
  Pump();
  EXPECT_EQ(S().WalkRight, kTrue);
}

TEST_F(InputHandler, QuitKeyEndsBeforeAnythingElseOfItsCallback) {
  // G and Q go down unheard; the mouse's callback then reads its item and both keys at once.
  S().Keyboard->Unacquire();
  Machine().KeyDown(Now(), key::kG);
  Machine().KeyDown(Now(), key::kQ);
  Pump();
  S().Keyboard->Acquire();
  Machine().MouseMove(Now(), 6, 0);
  try {
    Pump();
    ADD_FAILURE() << "the process did not end";
  } catch (const platform::headless::ProcessEnded& end) {
    EXPECT_EQ(end.Status, 0);
  }
  EXPECT_EQ(S().WalkRight, kFalse);
  EXPECT_FLOAT_EQ(S().CursorX, 0.0f);
}

TEST_F(InputHandler, AQuitKeyTappedBetweenTwoPumpsEndsTheGame) {
  Machine().KeyDown(Now(), key::kQ);
  Machine().KeyUp(Now(), key::kQ);
  try {
    Pump();
    ADD_FAILURE() << "the tap was not seen";
  } catch (const platform::headless::ProcessEnded& end) {
    EXPECT_EQ(end.Status, 0);
  }
}

// A mouse that cannot be read (never acquired, or lost since) leaves the keyboard working:
// every key, Q included, is read in the same callback.
TEST(InputWithoutTheMouse, KeysAreReadWhileTheMouseIsNotAcquired) {
  Program program(MakeBitmap(640, 480));
  program.Machine().FailOperation("Mouse.Acquire", platform::status::kGeneric);
  program.Start();
  platform::headless::HeadlessBackend& machine = program.Machine();
  auto pump = [&] { program.Shared().Platform.MainWindow().DoEvents(); };

  machine.KeyDown(program.Now(), key::kG);
  pump();
  EXPECT_EQ(program.Shared().WalkRight, kTrue);
  machine.KeyDown(program.Now(), key::kQ);
  try {
    pump();
    ADD_FAILURE() << "Q did not end the game";
  } catch (const platform::headless::ProcessEnded& end) {
    EXPECT_EQ(end.Status, 0);
  }
}

TEST_F(InputHandler, RegainingTheFocusAcquiresTheMouseAgain) {
  EXPECT_TRUE(Machine().MouseCaptured());
  Machine().FocusLost(Now());
  Pump();
  // The lost mouse is let go and the cursor put at the centre of the 1920 x 1080 screen.
  EXPECT_FALSE(Machine().MouseCaptured());
  ASSERT_FALSE(Machine().CursorMoves().empty());
  EXPECT_EQ(Machine().CursorMoves().back().X, 960);
  EXPECT_EQ(Machine().CursorMoves().back().Y, 540);

  Machine().FocusGained(Now());
  Pump();
  EXPECT_TRUE(Machine().MouseCaptured());
  Machine().KeyDown(Now(), key::kG);
  Machine().MouseMove(Now(), 6, 0);
  Pump();
  EXPECT_EQ(S().WalkRight, kTrue);
  EXPECT_FLOAT_EQ(S().CursorX, 2.0f);
}

TEST_F(InputHandler, InputChangedWhileTheFocusWasAwayIsReadAfreshWhenItComesBack) {
  Machine().MouseButtonDown(Now(), MouseButton::Left);
  Machine().MouseButtonDown(Now(), MouseButton::Right);
  Machine().KeyDown(Now(), key::kG);
  Pump();
  ASSERT_EQ(S().LeftButtonDown, kTrue);
  ASSERT_EQ(S().RightButtonDown, kTrue);
  ASSERT_EQ(S().WalkRight, kTrue);

  Machine().FocusLost(Now());
  Pump();
  // Away from the window: the buttons and G are let go, D is pressed.
  Machine().MouseButtonUp(Now(), MouseButton::Left);
  Machine().MouseButtonUp(Now(), MouseButton::Right);
  Machine().KeyUp(Now(), key::kG);
  Machine().KeyDown(Now(), key::kD);
  Pump();

  Machine().FocusGained(Now());
  Pump();
  EXPECT_EQ(S().LeftButtonDown, kFalse);
  EXPECT_EQ(S().RightButtonDown, kFalse);
  EXPECT_EQ(S().WalkRight, kFalse);
  EXPECT_EQ(S().WalkLeft, kTrue);
  Machine().MouseMove(Now(), 6, 0);
  Pump();
  EXPECT_EQ(S().LeftButtonDown, kFalse);
  EXPECT_EQ(S().RightButtonDown, kFalse);
}

}  // namespace
}  // namespace skarrow::testing
