// Input: each back-end event changes the devices' state, and every change that the game would
// hear of makes one read, so that the handler sees the devices as each change left them.
#include "platform/input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/core.h"

namespace platform {

namespace {

// A stick or a trigger moves nothing until pushed this far (of 32767): a pad at rest, or worn,
// rests well inside it.
constexpr int32_t kDeadZone = 8000;
// A right stick pushed all the way moves the cursor this far at each pump, two a frame (960
// pixels a second at 60 frames); the speed grows with the square of the push past the dead
// zone, so that a small push places the cursor finely. Counted in pumps, not in time, the
// movement follows from the events alone, as everything a replay plays back must.
constexpr double kStickPixelsPerPump = 8;

bool Pushed(int32_t value) { return std::abs(value) > kDeadZone; }

double StickSpeed(int32_t value) {
  if (!Pushed(value)) return 0;
  const double push =
      std::min(1.0, (std::abs(value) - kDeadZone) / static_cast<double>(32767 - kDeadZone));
  return std::copysign(kStickPixelsPerPump * push * push, value);
}

}  // namespace

PadSet Input::Pad::Held() const {
  auto axis = [this](PadAxis which) { return Axes[static_cast<size_t>(which)]; };
  PadSet held = Buttons;
  held.Set(PadButton::LeftTrigger, Pushed(axis(PadAxis::LeftTrigger)));
  held.Set(PadButton::RightTrigger, Pushed(axis(PadAxis::RightTrigger)));
  held.Set(PadButton::LeftStickLeft, axis(PadAxis::LeftX) < -kDeadZone);
  held.Set(PadButton::LeftStickRight, axis(PadAxis::LeftX) > kDeadZone);
  held.Set(PadButton::LeftStickUp, axis(PadAxis::LeftY) < -kDeadZone);
  held.Set(PadButton::LeftStickDown, axis(PadAxis::LeftY) > kDeadZone);
  return held;
}

Input::Input(Backend& backend) : backend_(backend) {}

void Input::Open() { detail::CheckFault(backend_, "OpenInput"); }

void Input::OpenKeyboard() {
  detail::CheckFault(backend_, "OpenKeyboard");
  keyboardOpen_ = true;
}

void Input::OpenMouse() {
  detail::CheckFault(backend_, "OpenMouse");
  mouse_ = MouseState::Released;
  CaptureMouse();  // without the focus the mouse waits for it
}

void Input::Close() {
  keyboardOpen_ = false;
  ReleaseMouse();
  mouse_ = MouseState::Closed;
}

bool Input::CaptureMouse() {
  if (mouse_ == MouseState::Closed) return false;
  if (mouse_ == MouseState::Captured) return true;
  if (!backend_.HasFocus() || backend_.InjectedFailure("CaptureMouse") != 0) return false;
  mouse_ = MouseState::Captured;
  items_.clear();
  SetCapture(true);
  return true;
}

void Input::ReleaseMouse() {
  if (mouse_ != MouseState::Closed) mouse_ = MouseState::Released;
  items_.clear();
  SetCapture(false);
  backend_.PlaceCursor(backend_.ScreenWidth() / 2, backend_.ScreenHeight() / 2);
}

void Input::SetCapture(bool captured) {
  if (captured == captured_) return;
  captured_ = captured;
  backend_.SetMouseCaptured(captured);
}

void Input::Buffer(MouseItem::Kind what, int32_t value) {
  items_.push_back(MouseItem{what, value});
  if (items_.size() > kMouseBufferItems) items_.pop_front();  // the oldest go first
}

void Input::Read(bool focusRegained) {
  if (!keyboardOpen_ && mouse_ == MouseState::Closed) return;
  ControlsRead read;
  read.FocusRegained = focusRegained;
  if (mouse_ == MouseState::Closed) {
    // No mouse was opened: the read has the keys alone.
  } else if (mouse_ == MouseState::Captured) {
    read.ItemCount = static_cast<uint8_t>(items_.size());
    std::copy(items_.begin(), items_.end(), read.Items.begin());
    items_.clear();
  } else {
    // A mouse lost to another window is let go; the keyboard is read all the same, so that
    // every key works while the mouse cannot be read.
    read.MouseUnreadable = true;
    ReleaseMouse();
  }
  read.Keys = keys_;
  read.Pads = padsHeld_;
  snapshot_.Reads.push_back(read);
}

void Input::Apply(const BackendEvent& event) {
  using Kind = BackendEvent::Kind;
  const bool captured = mouse_ == MouseState::Captured;
  switch (event.Type) {
    case Kind::KeyDown:
    case Kind::KeyUp: {
      const bool down = event.Type == Kind::KeyDown;
      if (event.Repeat || keys_.Down(event.Key) == down) return;
      keys_.Set(event.Key, down);
      if (keyboardOpen_) Read();
      return;
    }
    case Kind::MouseMove:
      if (!captured || (event.Dx == 0 && event.Dy == 0)) return;
      if (event.Dx != 0) Buffer(MouseItem::Kind::MoveX, event.Dx);
      if (event.Dy != 0) Buffer(MouseItem::Kind::MoveY, event.Dy);
      Read();
      return;
    case Kind::MouseButtonDown:
    case Kind::MouseButtonUp: {
      const bool left = event.Button == MouseButton::Left;
      const bool down = event.Type == Kind::MouseButtonDown;
      if (buttons_[left ? 0 : 1] == down) return;
      buttons_[left ? 0 : 1] = down;
      if (!captured) return;
      Buffer(left ? MouseItem::Kind::LeftButton : MouseItem::Kind::RightButton, down ? 1 : 0);
      Read();
      return;
    }
    case Kind::PadButtonDown:
    case Kind::PadButtonUp:
    case Kind::PadAxisMotion:
    case Kind::PadRemoved:
      ApplyPad(event);
      return;
    case Kind::FocusLost:
      // The system takes the mouse away; the loss is a change the game hears of.
      if (!captured) return;
      mouse_ = MouseState::Lost;
      items_.clear();
      SetCapture(false);
      Read();
      return;
    default:
      return;
  }
}

// A change of a controller is heard only when it changes what the controllers hold together.
void Input::ApplyPad(const BackendEvent& event) {
  using Kind = BackendEvent::Kind;
  auto pad = std::find_if(pads_.begin(), pads_.end(),
                          [&event](const Pad& known) { return known.Id == event.Pad; });
  if (event.Type == Kind::PadRemoved) {
    if (pad != pads_.end()) pads_.erase(pad);
  } else {
    if (pad == pads_.end()) {
      pad = pads_.emplace(pads_.end());
      pad->Id = event.Pad;
    }
    if (event.Type == Kind::PadAxisMotion) {
      pad->Axes[static_cast<size_t>(event.Axis)] = event.AxisValue;
    } else {
      pad->Buttons.Set(event.PadControl, event.Type == Kind::PadButtonDown);
    }
  }
  PadSet held;
  for (const Pad& known : pads_) held = held | known.Held();
  if (held == padsHeld_) return;
  padsHeld_ = held;
  Read();
}

// The right sticks move the captured cursor at each pump, in one read of whole pixels; the
// fractions wait for the next pump.
void Input::MoveCursorByStick() {
  double speedX = 0;
  double speedY = 0;
  for (const Pad& pad : pads_) {
    speedX += StickSpeed(pad.Axes[static_cast<size_t>(PadAxis::RightX)]);
    speedY += StickSpeed(pad.Axes[static_cast<size_t>(PadAxis::RightY)]);
  }
  if ((speedX == 0 && speedY == 0) || mouse_ != MouseState::Captured) {
    stickX_ = stickY_ = 0;
    return;
  }
  stickX_ += speedX;
  stickY_ += speedY;
  const auto dx = static_cast<int32_t>(stickX_);
  const auto dy = static_cast<int32_t>(stickY_);
  if (dx == 0 && dy == 0) return;
  stickX_ -= dx;
  stickY_ -= dy;
  if (dx != 0) Buffer(MouseItem::Kind::MoveX, dx);
  if (dy != 0) Buffer(MouseItem::Kind::MoveY, dy);
  Read();
}

const InputSnapshot& Input::Poll() {
  snapshot_.Reads.clear();
  snapshot_.QuitRequested = false;
  snapshot_.Redraws = 0;
  events_.clear();
  backend_.PollEvents(events_);
  detail::CheckConnection(backend_);
  for (const BackendEvent& event : events_) Apply(event);
  MoveCursorByStick();
  // The window's own requests come after the devices' changes, in their order; nothing after
  // a close is acted on.
  for (const BackendEvent& event : events_) {
    if (event.Type == BackendEvent::Kind::Close) {
      snapshot_.QuitRequested = true;
      break;
    }
    if (event.Type == BackendEvent::Kind::Paint) ++snapshot_.Redraws;
    if (event.Type == BackendEvent::Kind::FocusGained) {
      CaptureMouse();
      Read(true);
    }
  }
  return snapshot_;
}

}  // namespace platform
