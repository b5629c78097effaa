// Input: owns the controls, the record that the frame's steps read, and is the only code that
// writes them, from the reads of each pump's input snapshot.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host.h"
#include "platform/input.h"

namespace skarrow {

inline constexpr const char* kInputMissingText =
    "Error starting Direct Input, please make sure you have DirectX installed";

// What the keys do, in the order a read applies them.
enum class Action : uint8_t {
  Quit,
  Jump,
  AimUp,
  WalkRight,
  WalkLeft,
  AimDown,
  ToggleVsync,
  Fire,
  Push,
  ToggleRefresh,
  ToggleInertShots,
  // The sound's, once a press each.
  VolumeDown,
  VolumeUp,
  Mute,
};
inline constexpr size_t kActionCount = static_cast<size_t>(Action::Mute) + 1;

using Bindings = std::array<platform::Key, kActionCount>;
// The key of each action, by Action's order.
inline constexpr Bindings kDefaultBindings = {
    platform::Key::Q, platform::Key::LeftAlt,  platform::Key::R,     platform::Key::G,
    platform::Key::D, platform::Key::F,        platform::Key::V,     platform::Key::LeftCtrl,
    platform::Key::Space, platform::Key::C,    platform::Key::B,     platform::Key::Minus,
    platform::Key::Equals, platform::Key::M,
};

// Presses of the sound's keys since the frame last took them.
struct SoundPresses {
  int32_t VolumeDown = 0;
  int32_t VolumeUp = 0;
  int32_t Mute = 0;
};

// The controls as the last read left them.
struct Controls {
  // Held while their key is down.
  bool WalkLeft = false, WalkRight = false;
  bool AimUp = false, AimDown = false;
  bool Fire = false, Push = false;
  bool LeftButton = false, RightButton = false;
  // One jump for each press of its key, until the frame takes it.
  bool JumpRequested = false;
  // Switched by their keys at every read that sees the key down.
  bool Vsync = false, RefreshAlways = false, InertShots = false;
  // The quit key, the window closed or a signal: the frame ends at its pump point.
  bool QuitRequested = false;
  // The cursor over the terrain, moved by the mean of the mouse's last three movements.
  float CursorX = 0, CursorY = 0;

  Bindings Keys = kDefaultBindings;
  SoundPresses Sound;

  // The handler's memory between reads.
  bool JumpLatch = false;
  bool VolumeDownLatch = false, VolumeUpLatch = false, MuteLatch = false;
  float LastDX = 0, LastDY = 0, PrevDX = 0, PrevDY = 0;

  // The frame's jump: true once for each request.
  bool TakeJump() {
    const bool jump = JumpRequested;
    JumpRequested = false;
    return jump;
  }
  SoundPresses TakeSoundPresses() {
    const SoundPresses presses = Sound;
    Sound = SoundPresses{};
    return presses;
  }
};

// Start-up: opens the keyboard. Without any input, shows the message, says it on standard
// error and returns false: the run ends at once, before its shutdown.
bool InitKeyboard(platform::Input& input, platform::Host& host);
// Start-up: opens the mouse, captured while the window has the focus.
void InitMouse(platform::Input& input);
// Shutdown: nothing is read any more, the mouse is let go and the cursor put at the centre of
// the screen.
void CloseInput(platform::Input& input);

// Applies every read of one pump, in order, as the input handler does for each device change;
// nothing after a quit is applied.
void ReadControls(Controls& controls, const platform::InputSnapshot& snapshot);

}  // namespace skarrow
