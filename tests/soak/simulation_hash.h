// A hash of the simulation's state alone, for pinning a scripted run: nothing in it depends on
// an address, a time or the build.
#pragma once

#include <cstdint>

#include "main_window.h"

namespace skarrow::testing {

// FNV-1a over the terrain grid, every record of the particle pool and the free-slot array,
// the live and force counts, and the player's position, velocity, facing and aim.
uint64_t SimulationHash(State& state);

}  // namespace skarrow::testing
