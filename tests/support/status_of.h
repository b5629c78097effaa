// The status a piece of code fails with, for tests of the platform's and the pictures' errors.
#pragma once

#include <cstdint>

#include "platform/runtime_error.h"

namespace test_support {

// Runs code and returns the status of the RuntimeError it threw, or 0.
template <typename Code>
int32_t StatusOf(Code&& code) {
  try {
    code();
  } catch (const platform::RuntimeError& error) {
    return error.Number();
  }
  return 0;
}

}  // namespace test_support
