// The platform object and the DirectX entry points.
#include "platform/platform.h"

#include "platform/core.h"

namespace platform {

DirectX::DirectX(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

std::shared_ptr<DirectDraw> DirectX::DirectDrawCreate(const std::string& driver) {
  core_->CheckFault("DirectDrawCreate");
  if (!driver.empty()) {
    detail::Fail(status::kInvalidArgument, "DirectDrawCreate", "unknown driver " + driver);
  }
  core_->backend->OpenDisplay();
  return std::make_shared<DirectDraw>(core_);
}

std::shared_ptr<DirectInput> DirectX::DirectInputCreate() {
  core_->CheckFault("DirectInputCreate");
  return std::make_shared<DirectInput>(core_);
}

int32_t DirectX::CreateEvent(DirectXEvent* callback) {
  core_->CheckFault("CreateEvent");
  if (!callback) detail::Fail(status::kInvalidArgument, "CreateEvent", "no callback object");
  const int32_t handle = core_->nextEventHandle++;
  core_->events[handle] = callback;
  return handle;
}

void DirectX::DestroyEvent(int32_t eventHandle) {
  core_->CheckFault("DestroyEvent");
  if (core_->events.erase(eventHandle) == 0) {
    detail::Fail(status::kInvalidArgument, "DestroyEvent",
                 "no event " + std::to_string(eventHandle));
  }
  std::erase(core_->pendingSignals, eventHandle);
  for (const auto& weak : core_->devices) {
    if (const auto device = weak.lock(); device && device->EventHandle == eventHandle) {
      device->EventHandle = 0;
    }
  }
}

namespace {

std::shared_ptr<detail::Core> MakeCore(std::unique_ptr<Backend> backend) {
  if (!backend) throw RuntimeError(status::kInvalidArgument, "Platform: no back end");
  return std::make_shared<detail::Core>(std::move(backend));
}

}  // namespace

Platform::Platform(std::unique_ptr<Backend> backend)
    : core_(MakeCore(std::move(backend))), dx_(core_), window_(core_), host_(core_) {}

Platform::~Platform() = default;

DirectX& Platform::Dx() { return dx_; }
Window& Platform::MainWindow() { return window_; }
Host& Platform::HostServices() { return host_; }
Backend& Platform::GetBackend() { return *core_->backend; }
AudioOpening Platform::OpenAudio(AudioSource& source) { return core_->backend->OpenAudio(source); }

}  // namespace platform
