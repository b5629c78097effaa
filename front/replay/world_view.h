// The world as the replay's hash reads it, taken from the program's state.
#pragma once

#include "main_window.h"
#include "replay/world_hash.h"

namespace skarrow::replay {

WorldView ViewOf(State& state);

}  // namespace skarrow::replay
