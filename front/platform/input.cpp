// The input object and its keyboard and mouse devices.
#include "platform/input.h"

#include <algorithm>
#include <strings.h>

#include "platform/core.h"

namespace platform {

InputDevice::InputDevice(std::shared_ptr<detail::Core> core,
                         std::shared_ptr<detail::DeviceState> state)
    : core_(std::move(core)), state_(std::move(state)) {}

InputDevice::~InputDevice() {
  state_.reset();
  core_->UpdateCapture();  // a released mouse gives the cursor back
}

void InputDevice::Check(const char* operation) const {
  core_->CheckFault(operation, state_->Name());
}

void InputDevice::SetCommonDataFormat(int32_t format) {
  Check("SetCommonDataFormat");
  const int32_t wanted =
      state_->Kind == detail::DeviceKind::Keyboard ? DIFORMAT_KEYBOARD : DIFORMAT_MOUSE;
  if (format != wanted) {
    detail::Fail(status::kInvalidArgument, "SetCommonDataFormat",
                 "format " + std::to_string(format) + " does not fit the " + state_->Name());
  }
  state_->DataFormat = format;
}

void InputDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  Check("SetCooperativeLevel");
  if (window != detail::kMainWindow) {
    detail::Fail(status::kInvalidArgument, "SetCooperativeLevel", "not the program's window");
  }
  const bool oneSharing = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
  const bool oneFocus = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
  const uint32_t known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND;
  if (!oneSharing || !oneFocus || (flags & ~known) != 0) {
    detail::Fail(status::kInvalidArgument, "SetCooperativeLevel",
                 "invalid flags " + std::to_string(flags));
  }
  state_->CooperativeFlags = flags;
  core_->UpdateCapture();
}

void InputDevice::SetProperty(const std::string& property, const PropDword& value) {
  Check("SetProperty");
  if (property != "DIPROP_BUFFERSIZE") {
    detail::Fail(status::kInvalidArgument, "SetProperty", "unknown property " + property);
  }
  if (value.Size != 20 || value.Object != 0 || value.How != 0 || value.Data < 0) {
    detail::Fail(status::kInvalidArgument, "SetProperty", "invalid DIPROP_BUFFERSIZE record");
  }
  state_->BufferSize = value.Data;
  state_->KeepWithinBuffer();
}

void InputDevice::SetEventNotification(int32_t eventHandle) {
  Check("SetEventNotification");
  if (eventHandle != 0 && !core_->events.contains(eventHandle)) {
    detail::Fail(status::kInvalidArgument, "SetEventNotification",
                 "no event " + std::to_string(eventHandle));
  }
  state_->EventHandle = eventHandle;
}

void InputDevice::Acquire() {
  Check("Acquire");
  if (state_->DataFormat == 0) {
    detail::Fail(status::kInvalidArgument, "Acquire", "no data format set");
  }
  if (state_->State == detail::Acquisition::Acquired) return;
  if (state_->Foreground() && !core_->backend->HasFocus()) {
    detail::Fail(status::kAccessDenied, "Acquire", "the window does not have the focus");
  }
  state_->State = detail::Acquisition::Acquired;
  state_->Items.clear();
  core_->UpdateCapture();
}

void InputDevice::Unacquire() {
  Check("Unacquire");
  state_->State = detail::Acquisition::NotAcquired;
  state_->Items.clear();
  core_->UpdateCapture();
}

namespace {

void CheckReadable(const detail::DeviceState& device, const char* operation) {
  if (device.State == detail::Acquisition::NotAcquired) {
    detail::Fail(status::kNotAcquired, operation, "the device is not acquired");
  }
  if (device.State == detail::Acquisition::Lost) {
    detail::Fail(status::kInputLost, operation, "the device was lost");
  }
}

}  // namespace

void InputDevice::GetDeviceStateKeyboard(KeyboardState& state) {
  Check("GetDeviceState");
  if (state_->Kind != detail::DeviceKind::Keyboard) {
    detail::Fail(status::kInvalidArgument, "GetDeviceState", "not a keyboard");
  }
  CheckReadable(*state_, "GetDeviceState");
  state = state_->Keys;
}

int32_t InputDevice::GetDeviceData(std::span<DeviceItem> items, uint32_t flags) {
  Check("GetDeviceData");
  if ((flags & ~DIGDD_PEEK) != 0) {
    detail::Fail(status::kInvalidArgument, "GetDeviceData",
                 "invalid flags " + std::to_string(flags));
  }
  CheckReadable(*state_, "GetDeviceData");
  auto& buffered = state_->Items;
  const size_t count = std::min(items.size(), buffered.size());
  std::copy_n(buffered.begin(), count, items.begin());
  if ((flags & DIGDD_PEEK) == 0) buffered.erase(buffered.begin(), buffered.begin() + count);
  return static_cast<int32_t>(count);
}

DirectInput::DirectInput(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

std::shared_ptr<InputDevice> DirectInput::CreateDevice(const std::string& name) {
  core_->CheckFault("CreateDevice");
  detail::DeviceKind kind;
  if (strcasecmp(name.c_str(), "GUID_SysKeyboard") == 0) {
    kind = detail::DeviceKind::Keyboard;
  } else if (strcasecmp(name.c_str(), "GUID_SysMouse") == 0) {
    kind = detail::DeviceKind::Mouse;
  } else {
    detail::Fail(status::kInvalidArgument, "CreateDevice", "no device named " + name);
  }
  auto state = std::make_shared<detail::DeviceState>(kind);
  core_->devices.push_back(state);
  return std::make_shared<InputDevice>(core_, std::move(state));
}

}  // namespace platform
