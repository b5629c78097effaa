// The state every platform object shares: the back end, the events and their pending signals, the
// live input devices, the random generator. Internal to the platform layer.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/types.h"

namespace platform::detail {

inline constexpr WindowHandle kMainWindow = 1;

// Throws RuntimeError(status, "operation: reason").
[[noreturn]] void Fail(int32_t status, std::string_view operation, std::string_view reason);

enum class DeviceKind { Keyboard, Mouse };
enum class Acquisition { NotAcquired, Acquired, Lost };

struct DeviceState {
  explicit DeviceState(DeviceKind kind) : Kind(kind) {}
  const char* Name() const { return Kind == DeviceKind::Keyboard ? "Keyboard" : "Mouse"; }
  bool Foreground() const { return (CooperativeFlags & DISCL_FOREGROUND) != 0; }
  bool Exclusive() const { return (CooperativeFlags & DISCL_EXCLUSIVE) != 0; }
  bool Captured() const {
    return Kind == DeviceKind::Mouse && Exclusive() && State == Acquisition::Acquired;
  }
  // Drops the oldest items beyond BufferSize.
  void KeepWithinBuffer();
  // Buffers one item, dropping the oldest when the buffer is full.
  void Buffer(const DeviceItem& item);

  DeviceKind Kind;
  int32_t DataFormat = 0;
  uint32_t CooperativeFlags = 0;
  int32_t BufferSize = 0;
  int32_t EventHandle = 0;
  Acquisition State = Acquisition::NotAcquired;
  KeyboardState Keys;        // follows the real keyboard, acquired or not
  bool Buttons[2] = {};      // follows the real mouse buttons
  std::deque<DeviceItem> Items;
};

struct Core {
  explicit Core(std::unique_ptr<Backend> owned) : backend(std::move(owned)) {}

  // Fails the operation when the back end injects a failure for it (or for qualifier.operation).
  void CheckFault(std::string_view operation, std::string_view qualifier = {}) const;

  // Fails with kConnectionLost once the back end's display connection has failed for good.
  void CheckConnection() const;

  // Queues one run of the event's callback for the next pump; nothing when the handle is 0 or gone.
  void Signal(int32_t eventHandle);
  // Applies one back-end event: device changes signal their events, window events are queued
  // for their handlers.
  void Apply(const BackendEvent& event);
  // Tells the back end whether a captured mouse exists.
  void UpdateCapture();

  std::unique_ptr<Backend> backend;
  std::map<int32_t, DirectXEvent*> events;
  int32_t nextEventHandle = 1;
  std::deque<BackendEvent> pendingInput;  // polled, not yet applied to the devices
  std::deque<int32_t> pendingSignals;
  std::deque<BackendEvent> pendingWindowEvents;  // paint, focus gained, close
  std::vector<std::weak_ptr<DeviceState>> devices;
  int32_t nextSequence = 1;
  bool captured = false;
  Pcg32 random;
};

}  // namespace platform::detail
