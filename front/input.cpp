// Input: the keys' actions and the mouse's items of each read; the mouse's movement is smoothed
// over its last three deltas.
#include "input.h"

#include <span>
#include <string>

#include "platform/runtime_error.h"

namespace skarrow {

namespace {

constexpr ActionText kActionTexts[kActionCount] = {
    {"quit", "quit"},
    {"jump", "jump (one jump a press, in mid-air too)"},
    {"aim-up", "aim up"},
    {"walk-right", "walk right"},
    {"walk-left", "walk left"},
    {"aim-down", "aim down"},
    {"vsync", "vertical sync on or off"},
    {"fire", "fire"},
    {"push", "push the particles around you away"},
    {"refresh", "whole-terrain refresh on or off"},
    {"inert-shots", "shots that dig no craters on or off"},
    {"pause", "pause and resume"},
    {"help", "show or hide the controls"},
    {"screenshot", "save a screenshot"},
    {"save-terrain", "save the terrain as it is now"},
    {"restart", "start again from the terrain file"},
    {"full-screen", "whole desktop or window"},
    {"volume-down", "sound a tenth quieter"},
    {"volume-up", "sound a tenth louder"},
    {"mute", "sound off or on"},
};

// A toggle acts at every read that sees its key down; the quit key ends the read at once.
void ApplyKeys(Controls& controls, const platform::KeySet& keys) {
  auto down = [&](Action action) {
    return keys.Overlaps(controls.Keys[static_cast<size_t>(action)]);
  };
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

  auto pressed = [&](Action action) {
    bool& before = controls.HeldBefore[static_cast<size_t>(action)];
    const bool now = down(action);
    const bool press = now && !before;
    before = now;
    return press;
  };
  if (pressed(Action::Pause)) controls.Paused = !controls.Paused;
  if (pressed(Action::Help)) controls.HelpShown = !controls.HelpShown;
  if (pressed(Action::Screenshot)) controls.ScreenshotRequested = true;
  if (pressed(Action::SaveTerrain)) controls.SaveTerrainRequested = true;
  if (pressed(Action::Restart)) controls.RestartRequested = true;
  if (pressed(Action::FullScreen)) controls.FullScreenRequested = true;
  controls.Sound.VolumeDown += pressed(Action::VolumeDown);
  controls.Sound.VolumeUp += pressed(Action::VolumeUp);
  controls.Sound.Mute += pressed(Action::Mute);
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

Bindings DefaultBindings() {
  using platform::Key;
  Bindings keys;
  auto bind = [&](Action action, platform::KeySet set) { keys[static_cast<size_t>(action)] = set; };
  bind(Action::Quit, {Key::Q, Key::Escape});
  bind(Action::Jump, {Key::LeftAlt, Key::E});
  bind(Action::AimUp, {Key::R, Key::Up});
  bind(Action::WalkRight, {Key::G, Key::Right});
  bind(Action::WalkLeft, {Key::D, Key::Left});
  bind(Action::AimDown, {Key::F, Key::Down});
  bind(Action::ToggleVsync, {Key::V});
  bind(Action::Fire, {Key::LeftCtrl});
  bind(Action::Push, {Key::Space});
  bind(Action::ToggleRefresh, {Key::C});
  bind(Action::ToggleInertShots, {Key::B});
  bind(Action::Pause, {Key::P, Key::Pause});
  bind(Action::Help, {Key::F1});
  bind(Action::Screenshot, {Key::F12});
  bind(Action::SaveTerrain, {Key::F2});
  bind(Action::Restart, {Key::F5});
  bind(Action::FullScreen, {Key::F11});
  bind(Action::VolumeDown, {Key::Minus});
  bind(Action::VolumeUp, {Key::Equals});
  bind(Action::Mute, {Key::M});
  return keys;
}

const ActionText& Describe(Action action) { return kActionTexts[static_cast<size_t>(action)]; }

std::vector<ControlLine> ControlLines(const Bindings& bindings) {
  constexpr Action kOrder[] = {
      Action::WalkLeft,    Action::WalkRight,     Action::Jump,          Action::AimUp,
      Action::AimDown,     Action::Fire,          Action::Push,          Action::ToggleVsync,
      Action::ToggleRefresh, Action::ToggleInertShots, Action::Pause,    Action::Help,
      Action::Screenshot,  Action::SaveTerrain,   Action::Restart,       Action::FullScreen,
      Action::VolumeDown,  Action::VolumeUp,      Action::Mute,          Action::Quit,
  };
  std::vector<ControlLine> lines;
  for (const Action action : kOrder) {
    std::string keys;
    for (size_t key = 0; key < platform::kKeyCount; ++key) {
      if (!bindings[static_cast<size_t>(action)].Down(static_cast<platform::Key>(key))) continue;
      if (!keys.empty()) keys += ", ";
      keys += platform::KeyName(static_cast<platform::Key>(key));
    }
    lines.push_back({keys.empty() ? std::string("(no key)") : keys, Describe(action).Does});
  }
  lines.push_back({"mouse", "move the cursor"});
  lines.push_back({"left button", "dig a hole at the cursor and fire"});
  lines.push_back({"right button", "build a blue block at the cursor"});
  return lines;
}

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
