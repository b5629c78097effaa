// Input: the input object and its keyboard and mouse devices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/types.h"

namespace platform {

namespace detail {
struct Core;
struct DeviceState;
}  // namespace detail

// A keyboard or mouse. Its state follows the real device; while acquired, every change of it
// (a key or button going down or up, a movement) signals the device's event once. A key repeat
// changes nothing. Reads fail with kNotAcquired while not acquired and with kInputLost after the
// system took the device away (a foreground device when the window lost the focus) until the
// device is acquired again.
class InputDevice {
 public:
  InputDevice(std::shared_ptr<detail::Core> core, std::shared_ptr<detail::DeviceState> state);
  ~InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  // DIFORMAT_KEYBOARD for the keyboard, DIFORMAT_MOUSE for the mouse.
  void SetCommonDataFormat(int32_t format);
  // One of DISCL_EXCLUSIVE / DISCL_NONEXCLUSIVE and one of DISCL_FOREGROUND / DISCL_BACKGROUND.
  // An exclusive mouse is in relative mode with the system cursor hidden while acquired.
  void SetCooperativeLevel(WindowHandle window, uint32_t flags);
  // "DIPROP_BUFFERSIZE" (Size 20): how many items the device keeps; when more arrive, the oldest
  // are dropped.
  void SetProperty(const std::string& property, const PropDword& value);
  // An event from DirectX::CreateEvent, or 0 for none.
  void SetEventNotification(int32_t eventHandle);
  // Needs the data format set. A foreground device fails with kAccessDenied while the window has
  // no focus. Acquiring an acquired device does nothing.
  void Acquire();
  void Unacquire();
  void GetDeviceStateKeyboard(KeyboardState& state);
  // Moves up to items.size() buffered items into items, oldest first; returns how many.
  // flags DIGDD_PEEK leaves them buffered.
  int32_t GetDeviceData(std::span<DeviceItem> items, uint32_t flags);

 private:
  void Check(const char* operation) const;

  std::shared_ptr<detail::Core> core_;
  std::shared_ptr<detail::DeviceState> state_;
};

class DirectInput {
 public:
  explicit DirectInput(std::shared_ptr<detail::Core> core);
  // "GUID_SysKeyboard" or "GUID_SYSMOUSE"; any other name fails with kInvalidArgument.
  std::shared_ptr<InputDevice> CreateDevice(const std::string& name);

 private:
  std::shared_ptr<detail::Core> core_;
};

}  // namespace platform
