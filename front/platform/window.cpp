// The window and its message pump.
#include "platform/window.h"

#include "platform/core.h"

namespace platform {

Window::Window(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

WindowHandle Window::Handle() const { return detail::kMainWindow; }

void Window::Show() {
  core_->backend->ShowWindow();
  core_->CheckConnection();
}

// One at a time from the shared queue, so that a handler that pumps again goes on from here.
void Window::RunSignals() {
  detail::Core& core = *core_;
  while (!core.pendingSignals.empty()) {
    const int32_t handle = core.pendingSignals.front();
    core.pendingSignals.pop_front();
    if (const auto found = core.events.find(handle); found != core.events.end()) {
      found->second->DXCallback(handle);
    }
  }
}

void Window::DoEvents() {
  detail::Core& core = *core_;
  std::vector<BackendEvent> events;
  core.backend->PollEvents(events);
  core.CheckConnection();
  core.pendingInput.insert(core.pendingInput.end(), events.begin(), events.end());
  // Each event's signals run before the next event is applied, so that a callback sees the
  // devices as they were right after its event: a key tapped between two pumps is seen down.
  while (!core.pendingInput.empty()) {
    const BackendEvent event = core.pendingInput.front();
    core.pendingInput.pop_front();
    core.Apply(event);
    RunSignals();
  }
  while (!core.pendingWindowEvents.empty()) {
    const BackendEvent event = core.pendingWindowEvents.front();
    core.pendingWindowEvents.pop_front();
    const std::function<void()>* handler = nullptr;
    switch (event.Type) {
      case BackendEvent::Kind::Paint: handler = &OnPaint; break;
      case BackendEvent::Kind::FocusGained: handler = &OnFocusGained; break;
      case BackendEvent::Kind::Close: handler = &OnClose; break;
      default: break;
    }
    if (handler && *handler) (*handler)();
  }
}

}  // namespace platform
