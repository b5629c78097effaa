// The game tests' fixture: every test starts and ends with the library's process-wide state
// reset, and reads the support library's worlds and builders as its own.
#pragma once

#include <gtest/gtest.h>

#include "world.h"

namespace game_test {

using namespace support;

class GameTest : public testing::Test {
 protected:
  void SetUp() override { ResetLibrary(); }
  void TearDown() override { UnbindLibrary(); }
};

}  // namespace game_test
