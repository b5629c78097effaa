// The program's one window and its message pump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/types.h"

namespace platform {

namespace detail {
struct Core;
}  // namespace detail

class Window {
 public:
  explicit Window(std::shared_ptr<detail::Core> core);

  WindowHandle Handle() const;
  void Show();
  // Pumps the pending messages: takes the back end's pending events and applies them to the
  // devices one at a time, running the input callbacks that each one signalled (once per
  // signal) before the next is applied; then the paint, focus-gained and close handlers in the
  // order their events came. Handlers may pump again from inside (a nested pump goes on with
  // what is still pending, in order).
  void DoEvents();

  std::function<void()> OnPaint;
  std::function<void()> OnFocusGained;
  std::function<void()> OnClose;

 private:
  void RunSignals();

  std::shared_ptr<detail::Core> core_;
};

}  // namespace platform
