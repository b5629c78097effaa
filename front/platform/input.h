// Input: event notification, the input object and its keyboard and mouse devices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/window.h"

namespace platform {

namespace detail {
struct Core;
struct DeviceState;
}  // namespace detail

// Cooperative levels of input devices.
inline constexpr uint32_t DISCL_EXCLUSIVE = 1;
inline constexpr uint32_t DISCL_NONEXCLUSIVE = 2;
inline constexpr uint32_t DISCL_FOREGROUND = 4;
inline constexpr uint32_t DISCL_BACKGROUND = 8;
// Common data formats.
inline constexpr int32_t DIFORMAT_KEYBOARD = 1;
inline constexpr int32_t DIFORMAT_MOUSE = 2;
// GetDeviceData flag: read the items without removing them.
inline constexpr uint32_t DIGDD_PEEK = 1;
// Mouse item offsets.
inline constexpr int32_t DIMOFS_X = 0;
inline constexpr int32_t DIMOFS_Y = 4;
inline constexpr int32_t DIMOFS_BUTTON0 = 12;
inline constexpr int32_t DIMOFS_BUTTON1 = 13;

// The callback object of an event: runs once for every signal, during a message pump.
class DirectXEvent {
 public:
  virtual ~DirectXEvent() = default;
  virtual void DXCallback(int32_t eventId) = 0;
};

struct KeyboardState {
  uint8_t Key[256] = {};  // by set-1 scan code; 0x80 while down
};

struct DeviceItem {
  int32_t Offset = 0;
  int32_t Data = 0;
  int32_t TimeStamp = 0;
  int32_t Sequence = 0;
};

// The DIPROP_BUFFERSIZE record: size 20, header 16, object 0, how 0, data = items.
struct PropDword {
  int32_t Size = 20;
  int32_t HeaderSize = 16;
  int32_t Object = 0;
  int32_t How = 0;
  int32_t Data = 0;
};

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
