// SDL's sound output: one device, float stereo at the platform's rate, pulled by SDL's own
// audio thread through a callback.
#include "platform/sdl/audio.h"

#include <SDL.h>
#include <dlfcn.h>

namespace platform::sdl {

namespace {

constexpr int kBufferFrames = 512;  // about 11 ms at 48 kHz

// ALSA's error handler's shape; this one says nothing.
void Unheard(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own errors on standard error (no card, an underrun recovered): several lines
// for a machine without sound. They go nowhere instead; SDL_GetError says what failed.
void QuietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static const bool quieted = [] {
    // Kept loaded: SDL opens the same library, and the handler must outlive its use.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return false;
    using SetHandler = int (*)(Handler);
    const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (!set) return false;
    set(Unheard);
    return true;
  }();
  (void)quieted;
}

class SdlAudio final : public AudioOutput {
 public:
  SdlAudio(SDL_AudioDeviceID device, int32_t frames) : device_(device), frames_(frames) {}
  ~SdlAudio() override {
    SDL_CloseAudioDevice(device_);  // waits for a callback that is running
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  int32_t BufferFrames() const override { return frames_; }
  // Lock-free in SDL: it reads the device's atomic flags.
  bool Stopped() const override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

 private:
  SDL_AudioDeviceID device_;
  int32_t frames_;
};

void Pull(void* source, Uint8* stream, int bytes) {
  static_cast<AudioSource*>(source)->Fill(reinterpret_cast<float*>(stream),
                                          bytes / static_cast<int>(sizeof(float) * kAudioChannels));
}

}  // namespace

AudioOpening OpenAudio(AudioSource& source) {
  QuietAlsa();
  // SDL's own notices about its drivers ("You are using the SDL disk i/o audio driver!") are not
  // the player's business.
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {nullptr, SDL_GetError()};
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kAudioChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = Pull;
  wanted.userdata = &source;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    AudioOpening failed{nullptr, SDL_GetError()};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return failed;
  }
  SDL_PauseAudioDevice(device, 0);
  return {std::make_unique<SdlAudio>(device, obtained.samples), {}};
}

}  // namespace platform::sdl
