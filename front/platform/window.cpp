// The window and its message pump.
#include "platform/window.h"

#include "platform/core.h"

namespace platform {

Window::Window(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

WindowHandle Window::Handle() const { return detail::kMainWindow; }

void Window::Show() { core_->backend->ShowWindow(); }

void Window::DoEvents() {
  detail::Core& core = *core_;
  std::vector<BackendEvent> events;
  core.backend->PollEvents(events);
  for (const BackendEvent& event : events) core.Apply(event);

  // One at a time from the shared queues, so that a handler that pumps again goes on from here.
  while (!core.pendingSignals.empty()) {
    const int32_t handle = core.pendingSignals.front();
    core.pendingSignals.pop_front();
    if (const auto found = core.events.find(handle); found != core.events.end()) {
      found->second->DXCallback(handle);
    }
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
