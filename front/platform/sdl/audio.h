// SDL's sound output for the SDL back end (and for benchmarks that want a real device thread).
#pragma once

#include "platform/audio.h"

namespace platform::sdl {

// Opens SDL's default device (or the driver SDL_AUDIODRIVER names) in the platform's format and
// starts it pulling from source. The system's sound libraries keep their complaints to
// themselves: the reason of a failure comes back in words instead.
AudioOpening OpenAudio(AudioSource& source);

}  // namespace platform::sdl
