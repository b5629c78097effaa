// The state every platform service shares: the back end and the random generator, and the
// failures that tests inject. Internal to the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/backend.h"
#include "platform/random.h"
#include "platform/runtime_error.h"

namespace platform::detail {

// Throws RuntimeError(status, "operation: reason").
[[noreturn]] void Fail(int32_t status, std::string_view operation, std::string_view reason);

// Fails the operation when the back end injects a failure for it.
void CheckFault(Backend& backend, std::string_view operation);
// Fails with kConnectionLost once the back end's display connection has failed for good.
void CheckConnection(Backend& backend);

struct Core {
  explicit Core(std::unique_ptr<Backend> owned) : backend(std::move(owned)) {}

  void CheckFault(std::string_view operation) const { detail::CheckFault(*backend, operation); }

  std::unique_ptr<Backend> backend;
  Pcg32 random;
};

}  // namespace platform::detail
