// Input: the keyboard and the mouse with event notification, and the input handler that turns
// their state into the flags, the cursor and the toggles that the frame loop reads.
#pragma once

#include <cstdint>

#include "declarations.h"

namespace skarrow {

inline constexpr const char* kInputMissingText =
    "Error starting Direct Input, please make sure you have DirectX installed";

// The window's procedures that keys run.
class WindowProcedures {
 public:
  virtual ~WindowProcedures() = default;
  [[noreturn]] virtual void EndIt() = 0;
  virtual void ToggleVsync() = 0;
  virtual void ToggleRefresh() = 0;
  virtual void ToggleInertShots() = 0;
};

// Creates the input object and the keyboard, whose changes signal callback. Without an input
// object the program shows a message and ends at once.
void InitKeyboard(State& state, platform::DirectXEvent& callback);
// Creates the mouse (exclusive while the window has the focus, 15 buffered items), whose
// changes signal callback, and acquires it.
void InitMouse(State& state, platform::DirectXEvent& callback);
// Shutdown: destroys the keyboard's event, unacquires both devices, gives the cursor back
// (ReleaseMouse) and destroys the mouse's event.
void CloseInput(State& state);
// Acquires the mouse; a failure is ignored.
void AcquireMouse(State& state);
// Unacquires the mouse and puts the system cursor at the centre of the screen.
void ReleaseMouse(State& state);
// When the window has the focus again. While the mouse was lost nothing was read, so a button
// or key released meanwhile would still count as held: both buttons count as released (their
// state is unknown), the mouse is acquired again and the input handler reads both devices.
void RegainInput(State& state, WindowProcedures& window);

// The input handler, run once for every signal of either device. Handles its own failures.
void HandleInput(State& state, WindowProcedures& window);

// Keyboard scan codes.
namespace key {
inline constexpr int kQ = 16, kLeftAlt = 56, kR = 19, kG = 34, kD = 32, kF = 33, kV = 47,
                     kLeftCtrl = 29, kSpace = 57, kC = 46, kB = 48;
}  // namespace key

}  // namespace skarrow
