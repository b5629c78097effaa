// The core shared by every platform object: failures and injected faults, event signals, and
// how back-end events change the devices' state.
#include "platform/core.h"

#include <algorithm>

namespace platform::detail {

void Fail(int32_t status, std::string_view operation, std::string_view reason) {
  throw RuntimeError(status, std::string(operation) + ": " + std::string(reason));
}

void Core::CheckConnection() const {
  if (const std::string failure = backend->DisplayConnectionFailure(); !failure.empty()) {
    throw RuntimeError(status::kConnectionLost, "The display connection was lost: " + failure);
  }
}

void Core::CheckFault(std::string_view operation, std::string_view qualifier) const {
  if (const int32_t injected = backend->InjectedFailure(operation)) {
    Fail(injected, operation, "failed");
  }
  if (qualifier.empty()) return;
  const std::string qualified = std::string(qualifier) + "." + std::string(operation);
  if (const int32_t injected = backend->InjectedFailure(qualified)) {
    Fail(injected, operation, "failed");
  }
}

void DeviceState::KeepWithinBuffer() {
  const auto limit = static_cast<size_t>(std::max(BufferSize, 0));
  while (Items.size() > limit) Items.pop_front();  // the oldest go first
}

void DeviceState::Buffer(const DeviceItem& item) {
  Items.push_back(item);
  KeepWithinBuffer();
}

void Core::Signal(int32_t eventHandle) {
  if (eventHandle != 0 && events.contains(eventHandle)) pendingSignals.push_back(eventHandle);
}

void Core::UpdateCapture() {
  std::erase_if(devices, [](const std::weak_ptr<DeviceState>& device) { return device.expired(); });
  const bool wanted = std::any_of(devices.begin(), devices.end(),
                                  [](const auto& device) { return device.lock()->Captured(); });
  if (wanted != captured) {
    captured = wanted;
    backend->SetMouseCaptured(wanted);
  }
}

void Core::Apply(const BackendEvent& event) {
  using Kind = BackendEvent::Kind;
  const auto timeStamp = static_cast<int32_t>(backend->Milliseconds());
  const int32_t sequence = nextSequence;
  bool buffered = false;
  auto item = [&](int32_t offset, int32_t data) {
    buffered = true;
    return DeviceItem{offset, data, timeStamp, sequence};
  };

  for (const auto& weak : devices) {
    const auto device = weak.lock();
    if (!device) continue;
    const bool acquired = device->State == Acquisition::Acquired;
    bool changed = false;
    switch (event.Type) {
      case Kind::KeyDown:
      case Kind::KeyUp: {
        if (device->Kind != DeviceKind::Keyboard || event.Repeat) break;
        if (event.ScanCode < 0 || event.ScanCode > 255) break;
        const uint8_t value = event.Type == Kind::KeyDown ? 0x80 : 0;
        uint8_t& key = device->Keys.Key[event.ScanCode];
        if (key == value) break;
        key = value;
        changed = acquired;
        if (acquired) device->Buffer(item(event.ScanCode, value));
        break;
      }
      case Kind::MouseMove:
        if (device->Kind != DeviceKind::Mouse || !acquired) break;
        if (event.Dx != 0) device->Buffer(item(DIMOFS_X, event.Dx));
        if (event.Dy != 0) device->Buffer(item(DIMOFS_Y, event.Dy));
        changed = event.Dx != 0 || event.Dy != 0;
        break;
      case Kind::MouseButtonDown:
      case Kind::MouseButtonUp: {
        if (device->Kind != DeviceKind::Mouse) break;
        const int index = event.Button == MouseButton::Left ? 0 : 1;
        const bool down = event.Type == Kind::MouseButtonDown;
        if (device->Buttons[index] == down) break;
        device->Buttons[index] = down;
        changed = acquired;
        if (acquired) device->Buffer(item(DIMOFS_BUTTON0 + index, down ? 0x80 : 0));
        break;
      }
      case Kind::FocusLost:
        // The system takes foreground devices away; the loss is a change the program hears of.
        if (!acquired || !device->Foreground()) break;
        device->State = Acquisition::Lost;
        device->Items.clear();
        changed = true;
        break;
      default:
        break;
    }
    if (changed) Signal(device->EventHandle);
  }
  if (buffered) ++nextSequence;

  switch (event.Type) {
    case Kind::FocusLost:
      UpdateCapture();
      break;
    case Kind::FocusGained:
    case Kind::Paint:
    case Kind::Close:
      pendingWindowEvents.push_back(event);
      break;
    default:
      break;
  }
}

}  // namespace platform::detail
