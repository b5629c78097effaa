// The platform object: one back end under the screen, the input and the host.
#include "platform/platform.h"

#include "platform/core.h"

namespace platform {

namespace {

std::shared_ptr<detail::Core> MakeCore(std::unique_ptr<Backend> backend) {
  if (!backend) throw RuntimeError(status::kInvalidArgument, "Platform: no back end");
  return std::make_shared<detail::Core>(std::move(backend));
}

}  // namespace

Platform::Platform(std::unique_ptr<Backend> backend)
    : core_(MakeCore(std::move(backend))),
      screen_(*core_->backend),
      input_(*core_->backend),
      host_(core_) {}

Platform::~Platform() = default;

Screen& Platform::Screen() { return screen_; }
Input& Platform::Input() { return input_; }
Host& Platform::HostServices() { return host_; }
AudioOpening Platform::OpenAudio(AudioSource& source) { return core_->backend->OpenAudio(source); }

}  // namespace platform
