// SDL's keys in the game's own names.
#pragma once

#include <SDL_scancode.h>

#include <optional>

#include "platform/keys.h"

namespace platform::sdl {

// The game's key at this place of the keyboard, or none for a key the game has no name for.
std::optional<Key> ToKey(SDL_Scancode scancode);

}  // namespace platform::sdl
