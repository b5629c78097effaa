// What the game tests share: the support library's worlds and builders, read as their own.
// Every test makes the worlds it needs, so no test sees what another one left behind.
#pragma once

#include <gtest/gtest.h>

#include "test_world.h"

namespace game_test {

using namespace support;

}  // namespace game_test
