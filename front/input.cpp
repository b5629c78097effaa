// Input: sets up both devices and reads them in the input handler; the mouse's movement is
// smoothed over its last three deltas.
#include "input.h"

#include <span>

namespace skarrow {

namespace {

using platform::RuntimeError;

Flag ToFlag(bool value) { return value ? kTrue : kFalse; }

// Runs a step whose failure the handler skips.
template <typename Step>
void Skipping(Step step) {
  try {
    step();
  } catch (const RuntimeError&) {
  }
}

// Reads the whole keyboard; after a failed read KeyState keeps what it held.
void ReadKeyboard(State& state) {
  try {
    platform::KeyboardState fresh;
    state.Keyboard->GetDeviceStateKeyboard(fresh);
    state.KeyState = fresh;
  } catch (const RuntimeError& error) {
    if (error.Number() == platform::status::kNotAcquired)
      Skipping([&] { state.Keyboard->Acquire(); });
  }
}

void ApplyKeys(State& state, WindowProcedures& window) {
  auto down = [&](int code) { return state.KeyState.Key[code] != 0; };
  if (down(key::kQ)) window.EndIt();
  if (down(key::kLeftAlt) && !state.JumpLatch) {
    state.JumpRequested = kTrue;
    state.JumpLatch = kTrue;
  }
  if (!down(key::kLeftAlt)) state.JumpLatch = kFalse;
  state.AimUp = ToFlag(down(key::kR));
  state.WalkRight = ToFlag(down(key::kG));
  state.WalkLeft = ToFlag(down(key::kD));
  state.AimDown = ToFlag(down(key::kF));
  if (down(key::kV)) window.ToggleVsync();
  state.FireKeyDown = ToFlag(down(key::kLeftCtrl));
  state.PushKeyDown = ToFlag(down(key::kSpace));
  if (down(key::kC)) window.ToggleRefresh();
  if (down(key::kB)) window.ToggleInertShots();
}

// Every item ages the smoothing history once, whatever it carries; an axis that no item of
// this callback has moved records 0.
void ApplyMouseItems(State& state, std::span<const platform::DeviceItem> items) {
  float dx = 0.0f;
  float dy = 0.0f;
  for (const platform::DeviceItem& item : items) {
    switch (item.Offset) {
      case platform::DIMOFS_X:
        dx = static_cast<float>(item.Data);
        state.CursorX = state.CursorX + (dx + state.LastDX + state.PrevDX) / 3;
        break;
      case platform::DIMOFS_Y:
        dy = static_cast<float>(item.Data);
        state.CursorY = state.CursorY + (dy + state.LastDY + state.PrevDY) / 3;
        break;
      case platform::DIMOFS_BUTTON0:
        state.LeftButtonDown = ToFlag(item.Data != 0);
        break;
      case platform::DIMOFS_BUTTON1:
        state.RightButtonDown = ToFlag(item.Data != 0);
        break;
      default:
        break;
    }
    state.PrevDX = state.LastDX;
    state.PrevDY = state.LastDY;
    state.LastDX = dx;
    state.LastDY = dy;
  }
}

}  // namespace

void InitKeyboard(State& state, platform::DirectXEvent& callback) {
  platform::DirectX& dx = state.Platform.Dx();
  try {
    state.Input = dx.DirectInputCreate();
  } catch (const RuntimeError&) {
    state.Input.reset();
  }
  if (!state.Input) {
    state.HostServices.MessageBox(kInputMissingText);
    state.HostServices.WriteErrorLine(std::string("Skarrow: ") + kInputMissingText);
    state.HostServices.EndProcess(kExitUnlogged);
  }

  state.Keyboard = state.Input->CreateDevice("GUID_SysKeyboard");
  platform::InputDevice& keyboard = *state.Keyboard;
  keyboard.SetCommonDataFormat(platform::DIFORMAT_KEYBOARD);
  keyboard.SetCooperativeLevel(state.Platform.MainWindow().Handle(),
                               platform::DISCL_NONEXCLUSIVE | platform::DISCL_BACKGROUND);
  state.KeyboardEvent = dx.CreateEvent(&callback);
  keyboard.SetEventNotification(state.KeyboardEvent);
  keyboard.Acquire();
}

void InitMouse(State& state, platform::DirectXEvent& callback) {
  platform::DirectX& dx = state.Platform.Dx();
  state.Input = dx.DirectInputCreate();
  state.Mouse = Existing(state.Input).CreateDevice("GUID_SYSMOUSE");
  platform::InputDevice& mouse = Existing(state.Mouse);
  mouse.SetCommonDataFormat(platform::DIFORMAT_MOUSE);
  mouse.SetCooperativeLevel(state.Platform.MainWindow().Handle(),
                            platform::DISCL_EXCLUSIVE | platform::DISCL_FOREGROUND);
  // The record's size in bytes, no header, the whole device (no object, no how), then the
  // buffer size in items.
  const platform::PropDword bufferSize{20, 0, 0, 0, kMouseBufferItems};
  mouse.SetProperty("DIPROP_BUFFERSIZE", bufferSize);
  state.MouseEvent = dx.CreateEvent(&callback);
  mouse.SetEventNotification(state.MouseEvent);
  AcquireMouse(state);
}

void CloseInput(State& state) {
  platform::DirectX& dx = state.Platform.Dx();
  if (state.KeyboardEvent != 0) dx.DestroyEvent(state.KeyboardEvent);
  if (state.Keyboard) state.Keyboard->Unacquire();
  if (state.Mouse) state.Mouse->Unacquire();
  ReleaseMouse(state);
  if (state.MouseEvent != 0) dx.DestroyEvent(state.MouseEvent);
}

void AcquireMouse(State& state) {
  if (!state.Mouse) return;
  Skipping([&] { state.Mouse->Acquire(); });
}

void ReleaseMouse(State& state) {
  if (state.Mouse) state.Mouse->Unacquire();
  platform::Host& host = state.HostServices;
  host.SetCursorPos(host.ScreenWidth() / 2, host.ScreenHeight() / 2);
}

void RegainInput(State& state, WindowProcedures& window) {
  state.LeftButtonDown = kFalse;
  state.RightButtonDown = kFalse;
  AcquireMouse(state);
  HandleInput(state, window);
}

void HandleInput(State& state, WindowProcedures& window) {
  if (!state.Mouse) return;
  std::array<platform::DeviceItem, kMouseBufferItems> items{};
  int16_t count = 0;
  try {
    count = checked16(state.Mouse->GetDeviceData(items, 0));
  } catch (const RuntimeError& error) {
    // A mouse lost to another window is let go; the keyboard is read all the same, so that
    // every key, the quit key too, works while the mouse cannot be read.
    if (error.Number() == platform::status::kInputLost ||
        error.Number() == platform::status::kNotAcquired) {
      Skipping([&] { ReleaseMouse(state); });
    }
    count = 0;
  }
  if (!state.Keyboard) return;

  ReadKeyboard(state);
  ApplyKeys(state, window);
  ApplyMouseItems(state, std::span(items).first(static_cast<size_t>(count)));
}

}  // namespace skarrow
