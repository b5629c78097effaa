// Input: the keys' actions and the mouse's items of each read; the mouse's movement is smoothed
// over its last three deltas.
#include "input.h"

#include <span>
#include <string>

#include "platform/runtime_error.h"

namespace skarrow {

namespace {

// Counts a press: the key seen down now and not at the read before.
void CountPress(bool down, bool& latch, int32_t& presses) {
  if (down && !latch) ++presses;
  latch = down;
}

// A toggle acts at every read that sees its key down; the quit key ends the read at once.
void ApplyKeys(Controls& controls, const platform::KeySet& keys) {
  auto down = [&](Action action) { return keys.Down(controls.Keys[static_cast<size_t>(action)]); };
  if (down(Action::Quit)) {
    controls.QuitRequested = true;
    return;
  }
  if (down(Action::Jump) && !controls.JumpLatch) {
    controls.JumpRequested = true;
    controls.JumpLatch = true;
  }
  if (!down(Action::Jump)) controls.JumpLatch = false;
  controls.AimUp = down(Action::AimUp);
  controls.WalkRight = down(Action::WalkRight);
  controls.WalkLeft = down(Action::WalkLeft);
  controls.AimDown = down(Action::AimDown);
  if (down(Action::ToggleVsync)) controls.Vsync = !controls.Vsync;
  controls.Fire = down(Action::Fire);
  controls.Push = down(Action::Push);
  if (down(Action::ToggleRefresh)) controls.RefreshAlways = !controls.RefreshAlways;
  if (down(Action::ToggleInertShots)) controls.InertShots = !controls.InertShots;
  CountPress(down(Action::VolumeDown), controls.VolumeDownLatch, controls.Sound.VolumeDown);
  CountPress(down(Action::VolumeUp), controls.VolumeUpLatch, controls.Sound.VolumeUp);
  CountPress(down(Action::Mute), controls.MuteLatch, controls.Sound.Mute);
}

// Every item ages the smoothing history once, whatever it carries; an axis that no item of
// this read has moved records 0.
void ApplyMouseItems(Controls& controls, std::span<const platform::MouseItem> items) {
  using Kind = platform::MouseItem::Kind;
  float dx = 0.0f;
  float dy = 0.0f;
  for (const platform::MouseItem& item : items) {
    switch (item.What) {
      case Kind::MoveX:
        dx = static_cast<float>(item.Value);
        controls.CursorX = controls.CursorX + (dx + controls.LastDX + controls.PrevDX) / 3;
        break;
      case Kind::MoveY:
        dy = static_cast<float>(item.Value);
        controls.CursorY = controls.CursorY + (dy + controls.LastDY + controls.PrevDY) / 3;
        break;
      case Kind::LeftButton:
        controls.LeftButton = item.Value != 0;
        break;
      case Kind::RightButton:
        controls.RightButton = item.Value != 0;
        break;
    }
    controls.PrevDX = controls.LastDX;
    controls.PrevDY = controls.LastDY;
    controls.LastDX = dx;
    controls.LastDY = dy;
  }
}

}  // namespace

bool InitKeyboard(platform::Input& input, platform::Host& host) {
  try {
    input.Open();
  } catch (const platform::RuntimeError&) {
    host.ShowMessage(kInputMissingText);
    host.WriteErrorLine(std::string("Skarrow: ") + kInputMissingText);
    return false;
  }
  input.OpenKeyboard();
  return true;
}

void InitMouse(platform::Input& input) { input.OpenMouse(); }

void CloseInput(platform::Input& input) { input.Close(); }

void ReadControls(Controls& controls, const platform::InputSnapshot& snapshot) {
  for (const platform::ControlsRead& read : snapshot.Reads) {
    if (controls.QuitRequested) return;
    // While the mouse was away its buttons were not heard: their state is unknown.
    if (read.FocusRegained) controls.LeftButton = controls.RightButton = false;
    ApplyKeys(controls, read.Keys);
    if (controls.QuitRequested) return;
    ApplyMouseItems(controls, std::span(read.Items).first(read.ItemCount));
  }
  if (snapshot.QuitRequested) controls.QuitRequested = true;
}

}  // namespace skarrow
