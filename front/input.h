// Input: owns the controls, the record that the frame's steps read, and is the only code that
// writes them, from the reads of each pump's input snapshot.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
  // The keys around the game: each acts once for each press.
  Pause,
  Help,
  Screenshot,
  SaveTerrain,
  Restart,
  FullScreen,
  // The sound's keys, once a press each.
  VolumeDown,
  VolumeUp,
  Mute,
};
inline constexpr size_t kActionCount = static_cast<size_t>(Action::Mute) + 1;

// The keys of each action, by Action's order; any of them acts.
using Bindings = std::array<platform::KeySet, kActionCount>;
// Today's keys, with Escape beside Q, the arrows beside the walk and aim keys and E, which no
// common desktop takes for itself, beside Left Alt for the jump.
Bindings DefaultBindings();

// An action's name in a settings file ("walk-left") and what it does, in the help's words.
struct ActionText {
  const char* Name;
  const char* Does;
};
const ActionText& Describe(Action action);
// The mouse's buttons' tools, which a controller's buttons can also hold.
inline constexpr ActionText kDigText{"dig", "dig a hole at the cursor and fire"};
inline constexpr ActionText kBuildText{"build", "build a blue block at the cursor"};

// What the controllers' buttons do: an action is held while any of its buttons is, and dig and
// build are the mouse's left and right buttons, pressed where the cursor is.
struct PadBindings {
  std::array<platform::PadSet, kActionCount> Actions;
  platform::PadSet Dig, Build;
  bool operator==(const PadBindings&) const = default;
};
// The left stick and the d-pad walk and aim, South jumps, the right trigger fires, the right
// shoulder pushes, the left trigger digs, the left shoulder builds, Start pauses, Back shows the
// help, and the other three face buttons switch vertical sync, the refresh and inert shots.
PadBindings DefaultPadBindings();

// One line of the controls' help: the keys, the controller's buttons, and what they do; an
// empty Keys or Buttons when the control has none.
struct ControlLine {
  std::string Keys;
  std::string Buttons;
  std::string Does;
};
// Every control, keys and buttons as bound and the mouse's, in the help's order.
std::vector<ControlLine> ControlLines(const Bindings& keys, const PadBindings& pad);
// The keys or buttons of a set by name, separated by commas, as the help and the settings file
// show them.
std::string KeyNames(const platform::KeySet& keys);
std::string ButtonNames(platform::PadSet buttons);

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
  // Switched by each press of their keys. The world stands still while either is on.
  bool Paused = false, HelpShown = false;
  // One request for each press of their keys, until the frame takes it.
  bool ScreenshotRequested = false, SaveTerrainRequested = false, RestartRequested = false,
       FullScreenRequested = false;
  SoundPresses Sound;
  // The quit key, the window closed or a signal: the frame ends at its pump point.
  bool QuitRequested = false;
  // The cursor over the terrain, moved by the mean of the mouse's last three movements.
  float CursorX = 0, CursorY = 0;

  Bindings Keys = DefaultBindings();
  PadBindings Pad = DefaultPadBindings();
  // The handler's memory between reads.
  bool JumpLatch = false;
  bool PadDig = false, PadBuild = false;  // the controllers' mouse buttons as last applied
  std::array<bool, kActionCount> HeldBefore{};  // for the actions that act once a press
  float LastDX = 0, LastDY = 0, PrevDX = 0, PrevDY = 0;

  // The frame's jump: true once for each request.
  bool TakeJump() { return Take(JumpRequested); }
  static bool Take(bool& request) {
    const bool requested = request;
    request = false;
    return requested;
  }
  bool WorldHalted() const { return Paused || HelpShown; }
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
