// Input: event notification, the input object and its keyboard and mouse devices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/window.h"

namespace platform {

// Cooperative levels of input devices.
inline constexpr uint32_t DISCL_EXCLUSIVE = 1;
inline constexpr uint32_t DISCL_NONEXCLUSIVE = 2;
inline constexpr uint32_t DISCL_FOREGROUND = 4;
inline constexpr uint32_t DISCL_BACKGROUND = 8;
// Common data formats.
inline constexpr int32_t DIFORMAT_KEYBOARD = 1;
inline constexpr int32_t DIFORMAT_MOUSE = 2;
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

class InputDevice {
 public:
  void SetCommonDataFormat(int32_t format);
  void SetCooperativeLevel(WindowHandle window, uint32_t flags);
  void SetProperty(const std::string& property, const PropDword& value);
  void SetEventNotification(int32_t eventHandle);
  void Acquire();
  void Unacquire();
  void GetDeviceStateKeyboard(KeyboardState& state);
  // Moves up to items.size() buffered items into items, oldest first; returns how many.
  int32_t GetDeviceData(std::span<DeviceItem> items, uint32_t flags);
};

class DirectInput {
 public:
  // "GUID_SysKeyboard" or "GUID_SYSMOUSE".
  std::shared_ptr<InputDevice> CreateDevice(const std::string& name);
};

}  // namespace platform
