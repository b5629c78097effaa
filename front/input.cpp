// Input: the keys' actions and the mouse's items of each read; the mouse's movement is smoothed
// over its last three deltas.
#include "input.h"

#include <span>
#include <string>

#include "platform/pad.h"
#include "platform/runtime_error.h"

namespace skarrow {

namespace {

// Indexed by Action's value, so the rows must stand in the enum's order. A row too many does not
// compile, but a missing one would leave the last entry's pointers null without a word from the
// compiler.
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

// An action is down while one of its keys or of its controller buttons is. A toggle acts at
// every read that sees it down; the quit key ends the read at once.
void ApplyKeys(Controls& controls, const platform::ControlsRead& read) {
  // Keys and controller buttons are merged here, so the code below sees one state for each action:
  // letting go of a key while a bound button is still held is no release.
  auto down = [&](Action action) {
    const auto index = static_cast<size_t>(action);
    return read.Keys.Overlaps(controls.Keys[index]) ||
           read.Pads.Overlaps(controls.Pad.Actions[index]);
  };
  if (down(Action::Quit)) {
    controls.QuitRequested = true;
    return;
  }
  // The latch stays set until a read sees the jump's keys and buttons all up, so a held key asks
  // for one jump however many reads it spans. The request is kept apart from it: a press and
  // release within one pump still leaves JumpRequested set for the frame to take.
  if (down(Action::Jump) && !controls.JumpLatch) {
    controls.JumpRequested = true;
    controls.JumpLatch = true;
  }
  if (!down(Action::Jump)) controls.JumpLatch = false;
  controls.AimUp = down(Action::AimUp);
  controls.WalkRight = down(Action::WalkRight);
  controls.WalkLeft = down(Action::WalkLeft);
  controls.AimDown = down(Action::AimDown);
  // No memory of the last read is used here: from off, a key seen down by three reads goes on,
  // off, on, and by two reads ends off again.
  if (down(Action::ToggleVsync)) controls.Vsync = !controls.Vsync;
  controls.Fire = down(Action::Fire);
  controls.Push = down(Action::Push);
  if (down(Action::ToggleRefresh)) controls.RefreshAlways = !controls.RefreshAlways;
  if (down(Action::ToggleInertShots)) controls.InertShots = !controls.InertShots;

  // Finds the start of a press by comparing with the previous read, then stores the new state. Ask
  // only once per action in a read: a second call would find HeldBefore already updated and answer
  // false.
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
  // The bool adds 1 or 0, so presses add up until TakeSoundPresses empties them: three quick
  // presses before a frame count as three, where the requests above would merge into one.
  controls.Sound.VolumeDown += pressed(Action::VolumeDown);
  controls.Sound.VolumeUp += pressed(Action::VolumeUp);
  controls.Sound.Mute += pressed(Action::Mute);
}

// Every item ages the smoothing history once, whatever it carries; an axis that no item of
// this read has moved records 0.
void ApplyMouseItems(Controls& controls, std::span<const platform::MouseItem> items) {
  using Kind = platform::MouseItem::Kind;
  // Both start at 0 for each call but keep their value from item to item. With no history, MoveX 6
  // then MoveY 3 moves the cursor by 2 and 1, and the second item records the 6 again, so a MoveX
  // 3 opening the next read moves it by (3 + 6 + 6) / 3 = 5.
  float dx = 0.0f;
  float dy = 0.0f;
  for (const platform::MouseItem& item : items) {
    switch (item.What) {
      case Kind::MoveX:
        dx = static_cast<float>(item.Value);
        // The mean is taken before the history shifts below. From an empty history, single
        // movements of 3, 6 and 9 in successive reads move the cursor by 1, 3 and 6. Nothing here
        // keeps the cursor within the terrain.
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
    // The older pair must take the last values before these are overwritten, or both would hold
    // the newest movement.
    controls.PrevDX = controls.LastDX;
    controls.PrevDY = controls.LastDY;
    controls.LastDX = dx;
    controls.LastDY = dy;
  }
}

// The controllers' dig and build press and let go the mouse's buttons, as the mouse's own items
// would, after the read's items.
void ApplyPadButtons(Controls& controls, platform::PadSet pads) {
  using Kind = platform::MouseItem::Kind;
  // Only a change is passed on, so an idle controller does not let go a button that the mouse
  // holds; between mouse and controller the latest change wins. Passing through ApplyMouseItems
  // also ages the smoothing history, with 0 on both axes.
  auto follow = [&](platform::PadSet buttons, bool& before, Kind item) {
    const bool held = pads.Overlaps(buttons);
    if (held == before) return;
    before = held;
    const platform::MouseItem change{item, held ? 1 : 0};
    ApplyMouseItems(controls, std::span(&change, 1));
  };
  follow(controls.Pad.Dig, controls.PadDig, Kind::LeftButton);
  follow(controls.Pad.Build, controls.PadBuild, Kind::RightButton);
}

// The names of a set's keys or buttons in their list's order, separated by commas.
template <typename Set, typename Input>
std::string JoinedNames(const Set& set, size_t count, std::string_view (*nameOf)(Input)) {
  // The order is that of the input's numbering, not of the binding. An empty set gives an empty
  // string, which the help's title and its "(no key)" entry test for.
  std::string names;
  for (size_t i = 0; i < count; ++i) {
    if (!set.Down(static_cast<Input>(i))) continue;
    if (!names.empty()) names += ", ";
    names += nameOf(static_cast<Input>(i));
  }
  return names;
}

}  // namespace

PadBindings DefaultPadBindings() {
  using B = platform::PadButton;
  PadBindings pad;
  // Actions not bound below, such as Quit, Screenshot and the sound's, keep the set that PadSet
  // starts with.
  auto bind = [&](Action action, platform::PadSet set) {
    pad.Actions[static_cast<size_t>(action)] = set;
  };
  bind(Action::Jump, {B::South});
  bind(Action::AimUp, {B::DpadUp, B::LeftStickUp});
  bind(Action::WalkRight, {B::DpadRight, B::LeftStickRight});
  bind(Action::WalkLeft, {B::DpadLeft, B::LeftStickLeft});
  bind(Action::AimDown, {B::DpadDown, B::LeftStickDown});
  bind(Action::ToggleVsync, {B::North});
  bind(Action::Fire, {B::RightTrigger});
  bind(Action::Push, {B::RightShoulder});
  bind(Action::ToggleRefresh, {B::West});
  bind(Action::ToggleInertShots, {B::East});
  bind(Action::Pause, {B::Start});
  bind(Action::Help, {B::Back});
  pad.Dig = {B::LeftTrigger};
  pad.Build = {B::LeftShoulder};
  return pad;
}

Bindings DefaultBindings() {
  using platform::Key;
  Bindings keys;
  // Each action tests its own set alone, so a key put in two sets would set off both actions; no
  // key below appears twice.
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

std::string KeyNames(const platform::KeySet& keys) {
  return JoinedNames(keys, platform::kKeyCount, platform::KeyName);
}

std::string ButtonNames(platform::PadSet buttons) {
  return JoinedNames(buttons, platform::kPadButtonCount, platform::PadButtonName);
}

std::vector<ControlLine> ControlLines(const Bindings& keys, const PadBindings& pad) {
  // The help's order, apart from the enum's. Its length is not tied to kActionCount, so a new
  // action must be added here too or the help will leave it out.
  constexpr Action kOrder[] = {
      Action::WalkLeft,    Action::WalkRight,     Action::Jump,          Action::AimUp,
      Action::AimDown,     Action::Fire,          Action::Push,          Action::ToggleVsync,
      Action::ToggleRefresh, Action::ToggleInertShots, Action::Pause,    Action::Help,
      Action::Screenshot,  Action::SaveTerrain,   Action::Restart,       Action::FullScreen,
      Action::VolumeDown,  Action::VolumeUp,      Action::Mute,          Action::Quit,
  };
  std::vector<ControlLine> lines;
  for (const Action action : kOrder) {
    const auto index = static_cast<size_t>(action);
    lines.push_back({KeyNames(keys[index]), ButtonNames(pad.Actions[index]), Describe(action).Does});
  }
  // Moving the cursor has no entry in the bindings, so this line's words are fixed; of the two
  // below, only the controller's buttons follow the bindings.
  lines.push_back({"mouse", "right stick", "move the cursor"});
  lines.push_back({"left button", ButtonNames(pad.Dig), kDigText.Does});
  lines.push_back({"right button", ButtonNames(pad.Build), kBuildText.Does});
  return lines;
}

bool InitKeyboard(platform::Input& input, platform::Host& host) {
  // Only a RuntimeError from Open becomes the message and the false result; whatever OpenKeyboard
  // throws goes on to the caller.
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
    // Stops the reads when a quit was already pending on entry; the same test after ApplyKeys
    // keeps the quitting read's own mouse items and controller buttons from being applied.
    if (controls.QuitRequested) return;
    // While the mouse was away its buttons were not heard: their state is unknown.
    if (read.FocusRegained) controls.LeftButton = controls.RightButton = false;
    ApplyKeys(controls, read);
    if (controls.QuitRequested) return;
    // Only the first ItemCount entries belong to this read, and the count must not exceed the size
    // of Items.
    ApplyMouseItems(controls, std::span(read.Items).first(read.ItemCount));
    ApplyPadButtons(controls, read.Pads);
  }
  // Taken after the loop, so the reads that came in the same snapshot as the quit are still
  // applied, unlike those that follow a quit key.
  if (snapshot.QuitRequested) controls.QuitRequested = true;
}

}  // namespace skarrow
