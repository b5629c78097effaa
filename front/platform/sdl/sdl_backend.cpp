// The SDL2 back end: one window, borderless over the whole desktop or a resizable one, showing the
// back buffer at the largest whole-number scale that fits, nearest neighbour, letterboxed; the
// monitor's mode is never changed. Where not even the picture's own size fits, it is shrunk to fit.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/runtime_error.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/events.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/x11_connection.h"

// Builds with AddressSanitizer (and so LeakSanitizer) have its interface.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKARROW_LEAK_CHECK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define SKARROW_LEAK_CHECK 1
#endif
#if SKARROW_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// what: the failure in words; SDL's own reason follows it.
[[noreturn]] void FailSdl(const char* what) {
  throw RuntimeError(status::kGeneric, std::string(what) + ": " + SDL_GetError());
}

// Set by SIGINT, SIGTERM and SIGHUP (the terminal closed); a long load polls it from its
// threads, and the next pump takes it and turns it into a close of the window. Lock-free, so
// that the signal handler may set it.
std::atomic<bool> stopSignalled = false;
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int) { stopSignalled = true; }

// SDL's drivers that show nothing on any screen.
bool ShowsNothing(const char* driver) {
  for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
    if (driver && std::strcmp(driver, invisible) == 0) return true;
  }
  return false;
}

// SDL's X11 video holds two connections to the server, each on a descriptor of its own.
constexpr int kDisplayDescriptors = 2;

// Whether the process may open `wanted` more descriptors, found by opening and closing them.
bool DescriptorsLeft(int wanted) {
  std::vector<int> opened;
  while (static_cast<int>(opened.size()) < wanted) {
    const int descriptor = ::open("/", O_PATH | O_CLOEXEC);
    if (descriptor < 0) break;
    opened.push_back(descriptor);
  }
  for (const int descriptor : opened) ::close(descriptor);
  return static_cast<int>(opened.size()) == wanted;
}

// Why SDL found no display of its own, from what the environment names.
std::string NoDisplayReason() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return "DISPLAY is not set";
  if (x11 && *x11 && !DescriptorsLeft(kDisplayDescriptors)) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return std::string("no file descriptor was left for the connection to the X server at "
                       "DISPLAY=") +
           x11 + " (at most " + std::to_string(limit.rlim_cur) + " may be open)";
  }
  if (x11 && *x11) {
    return std::string("the X server at DISPLAY=") + x11 +
           " cannot be reached or refused the connection";
  }
  return std::string("the Wayland display ") + wayland + " cannot be reached";
}

// Once the X connection has failed, SDL is not called again: its X code does not expect the
// empty replies of a dead connection and may follow a null pointer in them.
bool Connected() { return sdl::X11ConnectionFailure().empty(); }

// Runs steps, calls into SDL that may talk to the X server, unless the connection has failed
// already; false when it failed before or during them (the platform reports it: at once after
// opening or showing the window, else at the next pump). Every such call of the back end goes
// through here, so that SDL never sees a dead connection's replies.
template <typename Steps>
bool Guarded(Steps steps) {
  if (!Connected()) return false;
#if SKARROW_LEAK_CHECK
  // Steps cut short leave what SDL had allocated for them to no one.
  __lsan::ScopedDisabler unreported;
#endif
  return sdl::RunGuarded(steps);
}

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(const WindowMode& mode) : mode_(mode), programFolder_(FindProgramFolder()) {
    // Events first. The signals that end a run are the program's own, not SDL's quit event,
    // so that work between two pumps (the terrain's load) sees them too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) FailSdl("SDL's events cannot be started");
    struct sigaction stopAction {};
    stopAction.sa_handler = OnStopSignal;
    sigemptyset(&stopAction.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stopAction, nullptr);
  }

  // The last of the program's run: the mouse and the screen go back to the desktop, unless the
  // display is gone already.
  ~SdlBackend() override {
#if SKARROW_LEAK_CHECK
    // Once the program's shutdown is done, so that memory a real run of the game loses fails
    // that run. It comes before SDL_Quit, which unloads the system's display libraries and with
    // them the names that the suppressions of those libraries' own leaks go by; the check at
    // exit then has nothing left to do.
    __lsan_do_leak_check();
#endif
    Guarded([this]() {
      if (texture_) SDL_DestroyTexture(texture_);
      if (renderer_) SDL_DestroyRenderer(renderer_);
      if (window_) SDL_DestroyWindow(window_);
      SDL_Quit();
    });
  }

  // Starts SDL's video and makes the (hidden) window and its renderer, once. Unless the user
  // chose a video driver, one that shows nothing (SDL falls back to one when it finds no
  // display) is a failure: the game would run unseen. A connection lost on the way returns
  // with the failure recorded.
  void OpenDisplay() override {
    if (window_) return;
    sdl::CatchX11Failures();
    bool started = false;
    if (!Guarded([&started]() { started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; })) return;
    if (!started) {
      throw RuntimeError(status::kGeneric,
                         std::string("No display could be opened: ") + SDL_GetError());
    }
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if ((!chosen || !*chosen) && ShowsNothing(SDL_GetCurrentVideoDriver())) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw RuntimeError(status::kGeneric, "No display could be opened: " + NoDisplayReason());
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!Guarded([this]() { window_ = CreateWindow(mode_); })) return;
    if (!window_) FailSdl("The game's window cannot be opened");
    sdl::WatchX11Connection(window_);
    if (!Guarded([this]() { renderer_ = sdl::CreatePresenter(window_); })) return;
    if (!renderer_) FailSdl("Nothing can draw into the game's window");
    // Controllers come last, once the window and its descriptors are there, and are a bonus:
    // without them (none plugged in, no permission, no descriptor left) the game plays on keys.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  void ShowWindow() override {
    OpenDisplay();
    Guarded([this]() {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    });
  }

  void PollEvents(std::vector<BackendEvent>& events) override {
    Guarded([this, &events]() {
      SDL_Event sdlEvent;
      // A program waiting for a lost display pumps without pause: let it sleep a little instead.
      if (DisplayLost() && SDL_WaitEventTimeout(&sdlEvent, kLostDisplayWaitMs)) {
        sdl::TakeEvent(sdlEvent, events);
      }
      while (SDL_PollEvent(&sdlEvent)) sdl::TakeEvent(sdlEvent, events);
    });
    if (stopSignalled.exchange(false)) {
      events.push_back(BackendEvent{.Type = BackendEvent::Kind::Close});
    }
  }

  // A connection lost on the way leaves the frame unshown; the next pump reports it.
  void Present(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) override {
    const char* failed = nullptr;
    Guarded([&]() { failed = Draw(pixels, width, height, vsync); });
    if (failed) FailSdl(failed);
  }

  uint32_t Milliseconds() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // Before the display is open (a start-up that failed early) there is no screen: 0 x 0, and
  // the cursor and the mouse are left alone.
  int32_t ScreenWidth() override { return window_ ? DesktopMode().w : 0; }
  int32_t ScreenHeight() override { return window_ ? DesktopMode().h : 0; }

  void PlaceCursor(int32_t x, int32_t y) override {
    if (window_) Guarded([x, y]() { SDL_WarpMouseGlobal(x, y); });
  }

  void SetMouseCaptured(bool captured) override {
    if (window_) {
      Guarded([captured]() { SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE); });
    }
  }

  void ShowMessage(const std::string& text) override {
    bool shown = false;
    Guarded([&]() {
      shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Skarrow", text.c_str(),
                                       window_) == 0;
    });
    if (!shown) WriteErrorLine(text);  // no way to show it: at least say it
  }

  bool WriteErrorLine(const std::string& text) override {
    return std::fprintf(stderr, "%s\n", text.c_str()) >= 0;
  }

  std::string ProgramFolder() override { return programFolder_; }

  std::string DisplayConnectionFailure() override { return sdl::X11ConnectionFailure(); }

  AudioOpening OpenAudio(AudioSource& source) override { return sdl::OpenAudio(source); }

  bool StopRequested() override { return stopSignalled; }

  bool HasFocus() override {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  bool DisplayLost() override {
    return window_ &&
           (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
  }

 private:
  static constexpr int kLostDisplayWaitMs = 10;

  // Uploads the frame and presents it: what failed, in words, or null.
  const char* Draw(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) {
    if ((!texture_ || width != textureWidth_ || height != textureHeight_) &&
        !MakeTexture(width, height)) {
      return "The frame's texture cannot be made";
    }
    if (vsync != vsync_) {
      SDL_RenderSetVSync(renderer_, vsync ? 1 : 0);  // a renderer without vsync control ignores it
      vsync_ = vsync;
    }
    FitToOutput(width, height);
    if (SDL_UpdateTexture(texture_, nullptr, pixels, width * 4) != 0) {
      return "The frame cannot be copied to the window";
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) {
      return "The frame cannot be drawn in the window";
    }
    SDL_RenderPresent(renderer_);
    return nullptr;
  }

  bool MakeTexture(int32_t width, int32_t height) {
    if (texture_) SDL_DestroyTexture(texture_);
    // No alpha: the spare byte of a pixel is not coverage.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!texture_) return false;
    textureWidth_ = width;
    textureHeight_ = height;
    SDL_RenderSetLogicalSize(renderer_, width, height);
    wholeScale_ = std::nullopt;
    return true;
  }

  // The picture at the largest whole-number scale that fits the window, nearest neighbour; in a
  // window smaller than the picture, shrunk to fit with its proportions and smoothed, since a
  // whole-number scale would show only its centre. Checked every frame: the window may be resized.
  void FitToOutput(int32_t width, int32_t height) {
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return;
    const bool whole = outputWidth >= width && outputHeight >= height;
    if (whole == wholeScale_) return;
    SDL_RenderSetIntegerScale(renderer_, whole ? SDL_TRUE : SDL_FALSE);
    SDL_SetTextureScaleMode(texture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    wholeScale_ = whole;
  }

  void SetWholeDesktop(bool whole) override {
    if (!window_ || whole == WholeDesktop()) return;
    Guarded([this, whole]() {
      if (whole) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
      }
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowResizable(window_, SDL_TRUE);
      const SDL_Point size = mode_.Width > 0 ? SDL_Point{mode_.Width, mode_.Height} : WindowSize();
      SDL_SetWindowSize(window_, size.x, size.y);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    });
  }

  void WindowSize(int32_t& width, int32_t& height) override {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
  }

  bool WholeDesktop() override {
    return window_ ? (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0
                   : !mode_.Windowed;
  }

  // The hidden window: borderless over the whole desktop, or a resizable one.
  static SDL_Window* CreateWindow(const WindowMode& mode) {
    if (mode.Windowed) {
      const SDL_Point size = mode.Width > 0 ? SDL_Point{mode.Width, mode.Height} : WindowSize();
      return SDL_CreateWindow("Skarrow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                              size.y, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    }
    return SDL_CreateWindow(
        "Skarrow", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // A new window's size: the largest whole-number multiple of 640 x 480 that fits the desktop's
  // usable area, or that area itself when not even 640 x 480 fits.
  static SDL_Point WindowSize() {
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    SDL_Rect usable{0, 0, kWidth, kHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = std::min(usable.w / kWidth, usable.h / kHeight);
    if (scale < 1) return SDL_Point{std::max(usable.w, 1), std::max(usable.h, 1)};
    return SDL_Point{kWidth * scale, kHeight * scale};
  }

  SDL_DisplayMode DesktopMode() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) {
      FailSdl("The desktop's size cannot be read");
    }
    return mode;
  }

  WindowMode mode_;
  std::string programFolder_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int32_t textureWidth_ = 0;
  int32_t textureHeight_ = 0;
  bool vsync_ = false;
  std::optional<bool> wholeScale_;  // the scaling FitToOutput last chose, none for a new texture
};

}  // namespace

std::string FindProgramFolder(const std::string& executableLink) {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink(executableLink, failure);
  if (failure || !program.is_absolute()) {
    throw RuntimeError(error::kPathAccess,
                       "The program's own folder cannot be found: " + executableLink + " (" +
                           (failure ? failure.message() : "not an absolute path") + ")");
  }
  return program.parent_path().string();
}

std::unique_ptr<Backend> CreateSdlBackend(const WindowMode& mode) {
  return std::make_unique<SdlBackend>(mode);
}

}  // namespace platform
