// SDL's events in the game's own words.
#pragma once

#include <SDL_events.h>

#include <vector>

#include "platform/backend.h"

namespace platform::sdl {

// Adds what the event means to the game, if anything, to events; a controller plugged in is
// opened, so that it is heard from, and one pulled out is closed.
void TakeEvent(const SDL_Event& sdlEvent, std::vector<BackendEvent>& events);

}  // namespace platform::sdl
