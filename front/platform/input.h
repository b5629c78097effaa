// Input: the keyboard, the mouse and the window's requests, turned at each pump into one
// snapshot that the frame's steps read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/backend.h"
#include "platform/keys.h"

namespace platform {

// One change of the mouse: a movement along an axis in pixels, or a button, 1 down and 0 up.
struct MouseItem {
  enum class Kind : uint8_t { MoveX, MoveY, LeftButton, RightButton };
  Kind What = Kind::MoveX;
  int32_t Value = 0;
  bool operator==(const MouseItem&) const = default;
};

inline constexpr size_t kMouseBufferItems = 15;

// What the game's input handler reads once for each change of a device: the keys as that
// change left them and the mouse's items since the previous read, oldest first. A change of
// both axes is one read of two items.
struct ControlsRead {
  KeySet Keys;
  std::array<MouseItem, kMouseBufferItems> Items{};
  uint8_t ItemCount = 0;
  // The mouse could not be read (lost with the focus, or not captured): it was let go and the
  // cursor put at the screen's centre; there are no items.
  bool MouseUnreadable = false;
  // The read made when the window got the focus back: whatever the buttons did meanwhile was not
  // heard, so both count as released before this read.
  bool FocusRegained = false;
};

// Everything one pump delivered.
struct InputSnapshot {
  std::vector<ControlsRead> Reads;  // in the order the changes came
  bool QuitRequested = false;       // the window closed, the terminal hung up, a signal
  int32_t Redraws = 0;              // the window was exposed and wants its picture again
};

// The keyboard and the mouse. The keyboard is read whether the window has the focus or not; the
// mouse is captured (relative motion, no system cursor) while the window has the focus, and its
// items are buffered up to kMouseBufferItems, the oldest dropped first. A key repeat changes
// nothing.
class Input {
 public:
  explicit Input(Backend& backend);

  // Start-up: the keyboard first, then the mouse, captured if the window has the focus. Fail
  // with a RuntimeError when the back end injects a failure ("OpenInput", "OpenKeyboard",
  // "OpenMouse").
  void Open();
  void OpenKeyboard();
  void OpenMouse();
  // Shutdown: nothing is read any more and the mouse is let go.
  void Close();

  // Takes the back end's pending events and returns what they did. A display connection that
  // failed for good throws RuntimeError kConnectionLost.
  const InputSnapshot& Poll();

  // Captures the mouse; false when it cannot be (no focus, or an injected "CaptureMouse" failure).
  bool CaptureMouse();
  // Lets the mouse go and puts the system cursor at the centre of the screen.
  void ReleaseMouse();
  bool MouseCaptured() const { return mouse_ == MouseState::Captured; }

 private:
  enum class MouseState { Closed, Captured, Lost, Released };

  void Apply(const BackendEvent& event);
  void Buffer(MouseItem::Kind what, int32_t value);
  // One read of both devices, as the handler makes it after a change.
  void Read(bool focusRegained = false);
  void SetCapture(bool captured);

  Backend& backend_;
  InputSnapshot snapshot_;
  KeySet keys_;                // follows the real keyboard
  bool buttons_[2] = {};       // follows the real mouse buttons, heard or not
  bool keyboardOpen_ = false;
  MouseState mouse_ = MouseState::Closed;
  bool captured_ = false;      // as the back end was last told
  std::deque<MouseItem> items_;
  std::vector<BackendEvent> events_;
};

}  // namespace platform
