// Failures and injected faults, shared by every platform service.
#include "platform/core.h"

#include <string>

namespace platform::detail {

// Turns failures into RuntimeError exceptions: Fail joins operation and reason with a colon,
// CheckFault uses it for failures the back end injects, and CheckConnection throws its own text
// when the back end reports one.
void Fail(int32_t status, std::string_view operation, std::string_view reason) {
  throw RuntimeError(status, std::string(operation) + ": " + std::string(reason));
}

void CheckConnection(Backend& backend) {
  if (const std::string failure = backend.DisplayConnectionFailure(); !failure.empty()) {
    throw RuntimeError(status::kConnectionLost, "The display connection was lost: " + failure);
  }
}

void CheckFault(Backend& backend, std::string_view operation) {
  // Zero means that nothing is injected.
  if (const int32_t injected = backend.InjectedFailure(operation)) {
    Fail(injected, operation, "failed");
  }
}

}  // namespace platform::detail
