// The input handler on the headless devices: each pump delivers the scripted events, and the
// controls take one read per device change.
#include "input.h"

#include <gtest/gtest.h>

#include "program.h"

namespace skarrow::testing {
namespace {

using platform::Key;
using platform::MouseButton;

class InputHandler : public ::testing::Test {
 protected:
  InputHandler() : program_(MakeBitmap(640, 480)) { program_.Start(); }

  platform::headless::HeadlessBackend& Machine() { return program_.Machine(); }
  Controls& C() { return program_.Shared().Controls; }
  uint32_t Now() { return program_.Now(); }
  // Delivers what is due to the controls, without a frame; -1 unless the run ended.
  int32_t Pump() { return program_.Pump(); }

  Program program_;
};

TEST_F(InputHandler, CursorMovesByTheMeanOfTheLastThreeDeltas) {
  for (float expected : {2.0f, 6.0f, 12.0f}) {
    Machine().MouseMove(Now(), 6, 0);
    Pump();
    EXPECT_FLOAT_EQ(C().CursorX, expected);
  }
  EXPECT_FLOAT_EQ(C().CursorY, 0.0f);
}

TEST_F(InputHandler, AnAxisWithoutAnItemRecordsZeroForItsCallback) {
  // Each move carries an x item and then a y item in one callback.
  Machine().MouseMove(Now(), 3, 3);
  Pump();
  EXPECT_FLOAT_EQ(C().CursorX, 1.0f);
  EXPECT_FLOAT_EQ(C().CursorY, 1.0f);
  Machine().MouseMove(Now(), 3, 3);
  Pump();
  EXPECT_FLOAT_EQ(C().CursorX, 1.0f + 3.0f);
  EXPECT_FLOAT_EQ(C().CursorY, 1.0f + 2.0f);
}

TEST_F(InputHandler, AButtonItemAgesTheHistoryAndSetsItsFlag) {
  // Every change has a callback of its own. The move's callback moves the cursor by
  // (6 + 0 + 0) / 3; each button's callback records its dx of 0 without moving it.
  Machine().MouseMove(Now(), 6, 0);
  Machine().MouseButtonDown(Now(), MouseButton::Left);
  Machine().MouseButtonDown(Now(), MouseButton::Right);
  Pump();
  EXPECT_FLOAT_EQ(C().CursorX, 2.0f);
  EXPECT_EQ(C().LeftButton, true);
  EXPECT_EQ(C().RightButton, true);
  // The two button items pushed the move out of the history: (6 + 0 + 0) / 3 again, where a
  // history without them would give (6 + 6 + 0) / 3.
  Machine().MouseMove(Now(), 6, 0);
  Machine().MouseButtonUp(Now(), MouseButton::Left);
  Pump();
  EXPECT_FLOAT_EQ(C().CursorX, 4.0f);
  EXPECT_EQ(C().LeftButton, false);
  EXPECT_EQ(C().RightButton, true);
}

TEST_F(InputHandler, HoldingTheJumpKeyRequestsOneJumpPerPress) {
  Machine().KeyDown(Now(), Key::LeftAlt);
  Pump();
  EXPECT_EQ(C().JumpRequested, true);
  C().JumpRequested = false;        // as the frame consumes it
  Machine().MouseMove(Now(), 1, 0);  // another callback while the key is held
  Pump();
  EXPECT_EQ(C().JumpRequested, false);
  Machine().KeyUp(Now(), Key::LeftAlt);
  Pump();
  Machine().KeyDown(Now(), Key::LeftAlt);
  Pump();
  EXPECT_EQ(C().JumpRequested, true);
}

TEST_F(InputHandler, KeysSetTheirFlagsInEveryCallback) {
  struct Held {
    Key key;
    bool Controls::*flag;
  };
  const Held keys[] = {{Key::R, &Controls::AimUp},    {Key::G, &Controls::WalkRight},
                       {Key::D, &Controls::WalkLeft}, {Key::F, &Controls::AimDown},
                       {Key::LeftCtrl, &Controls::Fire}, {Key::Space, &Controls::Push}};
  for (const Held& held : keys) {
    SCOPED_TRACE(static_cast<int>(held.key));
    Machine().KeyDown(Now(), held.key);
    Pump();
    EXPECT_TRUE(C().*held.flag);
    Machine().KeyUp(Now(), held.key);
    Pump();
    EXPECT_FALSE(C().*held.flag);
  }
}

TEST_F(InputHandler, ToggleKeysActInEveryCallbackThatSeesThemDown) {
  Machine().KeyDown(Now(), Key::V);
  Pump();
  EXPECT_TRUE(C().Vsync);
  Machine().MouseMove(Now(), 1, 0);
  Pump();
  EXPECT_FALSE(C().Vsync);
  Machine().MouseMove(Now(), 1, 0);
  Pump();
  EXPECT_TRUE(C().Vsync);

  Machine().KeyUp(Now(), Key::V);
  Machine().KeyDown(Now(), Key::C);
  Machine().KeyDown(Now(), Key::B);
  // Three changes, three callbacks, each reading the keyboard as its change left it: V up in
  // all three, C down in the last two, B in the last one.
  Pump();
  EXPECT_TRUE(C().Vsync);
  EXPECT_FALSE(C().RefreshAlways);  // toggled twice
  EXPECT_TRUE(C().InertShots);
}

TEST_F(InputHandler, QuitKeyEndsBeforeAnythingElseOfItsPump) {
  // Q's read ends the handling: the move after it in the same pump is not applied.
  Machine().KeyDown(Now(), Key::Q);
  Machine().MouseMove(Now(), 6, 0);
  EXPECT_EQ(Pump(), kExitQuit);
  EXPECT_FLOAT_EQ(C().CursorX, 0.0f);
}

TEST_F(InputHandler, AQuitKeyTappedBetweenTwoPumpsEndsTheGame) {
  Machine().KeyDown(Now(), Key::Q);
  Machine().KeyUp(Now(), Key::Q);
  EXPECT_EQ(Pump(), kExitQuit) << "the tap was not seen";
}

// A mouse that cannot be read (never acquired, or lost since) leaves the keyboard working:
// every key, Q included, is read in the same callback.
TEST(InputWithoutTheMouse, KeysAreReadWhileTheMouseIsNotCaptured) {
  Program program(MakeBitmap(640, 480));
  program.Machine().FailOperation("CaptureMouse", platform::status::kGeneric);
  program.Start();
  platform::headless::HeadlessBackend& machine = program.Machine();

  machine.KeyDown(program.Now(), Key::G);
  EXPECT_EQ(program.Pump(), -1);
  EXPECT_TRUE(program.Shared().Controls.WalkRight);
  machine.KeyDown(program.Now(), Key::Q);
  EXPECT_EQ(program.Pump(), kExitQuit) << "Q did not end the game";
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
  Machine().KeyDown(Now(), Key::G);
  Machine().MouseMove(Now(), 6, 0);
  Pump();
  EXPECT_EQ(C().WalkRight, true);
  EXPECT_FLOAT_EQ(C().CursorX, 2.0f);
}

TEST_F(InputHandler, InputChangedWhileTheFocusWasAwayIsReadAfreshWhenItComesBack) {
  Machine().MouseButtonDown(Now(), MouseButton::Left);
  Machine().MouseButtonDown(Now(), MouseButton::Right);
  Machine().KeyDown(Now(), Key::G);
  Pump();
  ASSERT_EQ(C().LeftButton, true);
  ASSERT_EQ(C().RightButton, true);
  ASSERT_EQ(C().WalkRight, true);

  Machine().FocusLost(Now());
  Pump();
  // Away from the window: the buttons and G are let go, D is pressed.
  Machine().MouseButtonUp(Now(), MouseButton::Left);
  Machine().MouseButtonUp(Now(), MouseButton::Right);
  Machine().KeyUp(Now(), Key::G);
  Machine().KeyDown(Now(), Key::D);
  Pump();

  Machine().FocusGained(Now());
  Pump();
  EXPECT_EQ(C().LeftButton, false);
  EXPECT_EQ(C().RightButton, false);
  EXPECT_EQ(C().WalkRight, false);
  EXPECT_EQ(C().WalkLeft, true);
  Machine().MouseMove(Now(), 6, 0);
  Pump();
  EXPECT_EQ(C().LeftButton, false);
  EXPECT_EQ(C().RightButton, false);
}

TEST_F(InputHandler, TheKeysAroundTheGameActOnceForEachPress) {
  struct Case {
    Key key;
    bool Controls::*flag;
    bool switches;  // a second press switches it off; a request is only taken by the frame
  };
  for (const Case& c : {Case{Key::P, &Controls::Paused, true},
                        Case{Key::Pause, &Controls::Paused, true},
                        Case{Key::F1, &Controls::HelpShown, true},
                        Case{Key::F12, &Controls::ScreenshotRequested, false},
                        Case{Key::F2, &Controls::SaveTerrainRequested, false},
                        Case{Key::F5, &Controls::RestartRequested, false},
                        Case{Key::F11, &Controls::FullScreenRequested, false}}) {
    SCOPED_TRACE(platform::KeyName(c.key));
    Machine().KeyDown(Now(), c.key);
    Pump();
    EXPECT_TRUE(C().*c.flag);
    // Other keys' reads while it is held do not press it again.
    if (!c.switches) C().*c.flag = false;
    Machine().KeyDown(Now(), Key::G);
    Machine().KeyUp(Now() + 1, Key::G);
    Pump();
    Pump();
    EXPECT_EQ(C().*c.flag, c.switches);
    Machine().KeyUp(Now(), c.key);
    Pump();
    Machine().KeyDown(Now(), c.key);
    Pump();
    EXPECT_EQ(C().*c.flag, !c.switches);
    Machine().KeyUp(Now(), c.key);
    Pump();
    C().*c.flag = false;
  }
}

TEST_F(InputHandler, EveryDefaultKeyOfAnActionActs) {
  struct Case {
    Key key;
    bool Controls::*held;
  };
  for (const Case& c : {Case{Key::Left, &Controls::WalkLeft}, Case{Key::Right, &Controls::WalkRight},
                        Case{Key::Up, &Controls::AimUp}, Case{Key::Down, &Controls::AimDown},
                        Case{Key::E, &Controls::JumpRequested}}) {
    SCOPED_TRACE(platform::KeyName(c.key));
    Machine().KeyDown(Now(), c.key);
    Pump();
    EXPECT_TRUE(C().*c.held);
    Machine().KeyUp(Now(), c.key);
    Pump();
    C().JumpRequested = false;
  }
  Machine().KeyDown(Now(), Key::Escape);
  EXPECT_EQ(Pump(), kExitQuit);
}

// Every key's or button's name reads back to it, as written and in lower case.
template <typename Input>
void ExpectNamesReadBack(size_t count, std::string_view (*nameOf)(Input),
                         std::optional<Input> (*fromName)(std::string_view)) {
  for (size_t i = 0; i < count; ++i) {
    const auto input = static_cast<Input>(i);
    const std::string name(nameOf(input));
    EXPECT_EQ(fromName(name), input) << name;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(fromName(lower), input) << lower;
  }
  EXPECT_EQ(fromName(""), std::nullopt);
}

TEST(InputNames, EveryKeyAndButtonHasANameWhichReadsBackInAnyCase) {
  ExpectNamesReadBack(platform::kKeyCount, platform::KeyName, platform::KeyFromName);
  ExpectNamesReadBack(platform::kPadButtonCount, platform::PadButtonName,
                      platform::PadButtonFromName);
  EXPECT_EQ(platform::KeyName(Key::LeftAlt), "Left Alt");
  EXPECT_EQ(platform::KeyName(Key::Enter), "Return");
  EXPECT_EQ(platform::KeyFromName("LeftAlt"), std::nullopt);
  using platform::PadButton;
  EXPECT_EQ(platform::PadButtonName(PadButton::LeftStickPress), "LeftStick");
  EXPECT_EQ(platform::PadButtonName(PadButton::DpadUp), "DPadUp");
  EXPECT_EQ(platform::PadButtonFromName("Left Shoulder"), std::nullopt);
}

}  // namespace
}  // namespace skarrow::testing
