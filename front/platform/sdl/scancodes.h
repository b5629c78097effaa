// Keyboard scan codes: SDL's USB-based codes to the classic set-1 codes the program indexes by.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace platform::sdl {

// The set-1 code (0x80 | code for the extended keys), or 0 for a key without one.
int32_t ToSetOne(SDL_Scancode scancode);

}  // namespace platform::sdl
