// The platform object and the display's entry point.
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
  detail::CheckConnection(*core_->backend);
  return std::make_shared<DirectDraw>(core_);
}

namespace {

std::shared_ptr<detail::Core> MakeCore(std::unique_ptr<Backend> backend) {
  if (!backend) throw RuntimeError(status::kInvalidArgument, "Platform: no back end");
  return std::make_shared<detail::Core>(std::move(backend));
}

}  // namespace

Platform::Platform(std::unique_ptr<Backend> backend)
    : core_(MakeCore(std::move(backend))), dx_(core_), input_(*core_->backend), host_(core_) {}

Platform::~Platform() = default;

DirectX& Platform::Dx() { return dx_; }
Input& Platform::Input() { return input_; }
Host& Platform::HostServices() { return host_; }
Backend& Platform::GetBackend() { return *core_->backend; }
AudioOpening Platform::OpenAudio(AudioSource& source) { return core_->backend->OpenAudio(source); }

}  // namespace platform
