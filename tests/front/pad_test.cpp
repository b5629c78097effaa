// A controller plays the game: the same script on a pad and on the keys and the mouse gives the
// same world, with the default buttons and with those a settings file binds, and a pad pulled
// out mid-press lets go of what it held.
#include <gtest/gtest.h>

#include <functional>

#include "program.h"
#include "settings_file.h"
#include "simulation_hash.h"

namespace skarrow::testing {
namespace {

using platform::Key;
using platform::MouseButton;
using platform::PadAxis;
using platform::PadButton;
using Machine = platform::headless::HeadlessBackend;

std::vector<uint8_t> Ground() {
  return MakeBitmap(640, 480, [](int32_t, int32_t y) { return y > 120 ? 0x806040U : 0U; });
}

// Two runs of the same terrain side by side, frame by frame; pumps 10 ms apart, two a frame.
// The pad's run has padSettings' controller bindings; with sound, both have a sound device.
class PadAndKeys : public ::testing::Test {
 protected:
  explicit PadAndKeys(Options padSettings = {}, bool sound = false)
      : pad_(Ground(), std::move(padSettings)) {
    for (Program* run : {&pad_, &keys_}) {
      run->Machine().SetTimeSteps(0, 10);
      if (sound) run->Machine().Audio().Attach();
      run->Start();
    }
  }

  // Runs frames, each with its events for both runs scheduled at the frame's start (t): a
  // script event at t reaches the frame's first pump, at t + 10 its second.
  using Events = std::function<void(Machine&, uint32_t t)>;
  void Frames(int32_t count, const Events& pad, const Events& keys) {
    for (int32_t i = 0; i < count; ++i) {
      pad(pad_.Machine(), pad_.Now());
      keys(keys_.Machine(), keys_.Now());
      ASSERT_EQ(pad_.Frames(1), -1);
      ASSERT_EQ(keys_.Frames(1), -1);
    }
  }
  void Press(PadButton button, Key key, int32_t frames) {
    Frames(1, [=](Machine& m, uint32_t t) { m.PadButtonDown(t, 1, button); },
           [=](Machine& m, uint32_t t) { m.KeyDown(t, key); });
    Frames(frames, kNothing, kNothing);
    Frames(1, [=](Machine& m, uint32_t t) { m.PadButtonUp(t, 1, button); },
           [=](Machine& m, uint32_t t) { m.KeyUp(t, key); });
  }
  void Push(PadAxis axis, int32_t value, Key key, int32_t frames) {
    Frames(1, [=](Machine& m, uint32_t t) { m.PadAxisMotion(t, 1, axis, value); },
           [=](Machine& m, uint32_t t) { m.KeyDown(t, key); });
    Frames(frames, kNothing, kNothing);
    Frames(1, [=](Machine& m, uint32_t t) { m.PadAxisMotion(t, 1, axis, 0); },
           [=](Machine& m, uint32_t t) { m.KeyUp(t, key); });
  }

  static inline const Events kNothing = [](Machine&, uint32_t) {};
  Program pad_;
  Program keys_{Ground()};
};

TEST_F(PadAndKeys, APadScriptPlaysTheSameWorldAsTheEqualKeysAndMouse) {
  Frames(30, kNothing, kNothing);  // the player lands
  Press(PadButton::DpadRight, Key::G, 40);
  Push(PadAxis::LeftX, 20000, Key::G, 20);
  Push(PadAxis::LeftY, -32768, Key::R, 15);
  Press(PadButton::South, Key::LeftAlt, 3);
  Push(PadAxis::RightTrigger, 30000, Key::LeftCtrl, 12);
  Press(PadButton::RightShoulder, Key::Space, 10);
  Press(PadButton::North, Key::V, 0);
  Press(PadButton::Start, Key::P, 0);  // paused
  Frames(5, kNothing, kNothing);
  Press(PadButton::Start, Key::P, 0);
  // The right stick all the way right: 8 pixels a pump, two pumps a frame.
  Frames(1, [](Machine& m, uint32_t t) { m.PadAxisMotion(t, 1, PadAxis::RightX, 32767); },
         [](Machine& m, uint32_t t) { m.MouseMove(t, 8, 0); m.MouseMove(t + 10, 8, 0); });
  Frames(20, kNothing, [](Machine& m, uint32_t t) {
    m.MouseMove(t, 8, 0);
    m.MouseMove(t + 10, 8, 0);
  });
  Frames(1, [](Machine& m, uint32_t t) { m.PadAxisMotion(t, 1, PadAxis::RightX, 0); }, kNothing);
  // Dig and build at the cursor.
  Frames(1, [](Machine& m, uint32_t t) { m.PadAxisMotion(t, 1, PadAxis::LeftTrigger, 32767); },
         [](Machine& m, uint32_t t) { m.MouseButtonDown(t, MouseButton::Left); });
  Frames(10, kNothing, kNothing);
  Frames(1, [](Machine& m, uint32_t t) {
    m.PadAxisMotion(t, 1, PadAxis::LeftTrigger, 0);
    m.PadButtonDown(t, 1, PadButton::LeftShoulder);
  }, [](Machine& m, uint32_t t) {
    m.MouseButtonUp(t, MouseButton::Left);
    m.MouseButtonDown(t, MouseButton::Right);
  });
  Frames(10, kNothing, kNothing);
  Frames(1, [](Machine& m, uint32_t t) { m.PadButtonUp(t, 1, PadButton::LeftShoulder); },
         [](Machine& m, uint32_t t) { m.MouseButtonUp(t, MouseButton::Right); });
  Frames(60, kNothing, kNothing);  // the shots land

  const State& pad = pad_.Shared();
  const State& keys = keys_.Shared();
  EXPECT_EQ(pad_.Machine().PumpCount(), keys_.Machine().PumpCount());
  EXPECT_GT(pad.Player.X, 40.0f);  // it walked
  EXPECT_GT(pad.Controls.CursorX, 150.0f);
  EXPECT_TRUE(pad.Controls.Vsync);
  EXPECT_FALSE(pad.Controls.Paused);
  EXPECT_EQ(pad.Controls.CursorX, keys.Controls.CursorX);
  EXPECT_EQ(pad.Controls.CursorY, keys.Controls.CursorY);
  EXPECT_EQ(SimulationHash(pad_.Shared()), SimulationHash(keys_.Shared()));
  EXPECT_TRUE(pad_.Machine().LastFrame() == keys_.Machine().LastFrame()) << "the pictures differ";
}

// The controller as a settings file binds it: South fires, North jumps and the right trigger
// turns the sound down.
class PadBoundInTheFile : public PadAndKeys {
 protected:
  PadBoundInTheFile()
      : PadAndKeys(ParseSettings("pad.fire = South\npad.jump = North\n"
                                 "pad.volume-down = RightTrigger\n",
                                 Options{}, nullptr)
                       .Settings,
                   true) {}
};

TEST_F(PadBoundInTheFile, TheReboundButtonsDoWhatTheirActionsDo) {
  Frames(30, kNothing, kNothing);
  Press(PadButton::South, Key::LeftCtrl, 12);
  Press(PadButton::North, Key::LeftAlt, 3);
  Push(PadAxis::RightTrigger, 30000, Key::Minus, 12);
  Frames(60, kNothing, kNothing);
  EXPECT_EQ(pad_.Shared().Sound.Volume(), 70);
  EXPECT_EQ(keys_.Shared().Sound.Volume(), 70);
  EXPECT_FALSE(pad_.Shared().Controls.Vsync) << "North left the vertical sync";
  EXPECT_EQ(SimulationHash(pad_.Shared()), SimulationHash(keys_.Shared()));
  EXPECT_TRUE(pad_.Machine().LastFrame() == keys_.Machine().LastFrame()) << "the pictures differ";
}

TEST(PadPulledOut, MidPressItLetsGoOfWhatItHeldAndNothingElse) {
  Program program(Ground());
  program.Start();
  Machine& machine = program.Machine();
  const Controls& c = program.Shared().Controls;
  machine.PadButtonDown(program.Now(), 1, PadButton::DpadRight);
  machine.PadAxisMotion(program.Now(), 1, PadAxis::RightTrigger, 32767);
  machine.PadAxisMotion(program.Now(), 1, PadAxis::LeftTrigger, 32767);
  machine.PadButtonDown(program.Now(), 2, PadButton::LeftShoulder);
  machine.KeyDown(program.Now(), Key::Space);
  program.Pump();
  EXPECT_TRUE(c.WalkRight && c.Fire && c.LeftButton && c.RightButton && c.Push);
  machine.PadRemoved(program.Now(), 1);
  program.Pump();
  EXPECT_FALSE(c.WalkRight || c.Fire || c.LeftButton);
  EXPECT_TRUE(c.RightButton && c.Push);  // the other pad's and the keyboard's
  machine.PadRemoved(program.Now(), 2);
  program.Pump();
  EXPECT_FALSE(c.RightButton);
  EXPECT_EQ(program.Frames(5), -1);
}

}  // namespace
}  // namespace skarrow::testing
