// Input: each back-end event changes the devices' state, and every change that the game would
// hear of makes one read, so that the handler sees the devices as each change left them.
#include "platform/input.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/core.h"

namespace platform {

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

const InputSnapshot& Input::Poll() {
  snapshot_.Reads.clear();
  snapshot_.QuitRequested = false;
  snapshot_.Redraws = 0;
  events_.clear();
  backend_.PollEvents(events_);
  detail::CheckConnection(backend_);
  for (const BackendEvent& event : events_) Apply(event);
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
