// A tiny program on the SDL2 back end for the smoke test: shows a known frame (left half red,
// right half green, a blue 20 x 20 box at the top-left corner), says "FLIPPED" once it is on the
// screen, and ends with status 0 and "KEY <code>" when a key reaches its input callback, or with
// status 1 after 20 seconds without one. With --window WxH it opens a resizable window of that
// size instead of taking the whole desktop.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using namespace platform;

struct KeyWatcher : DirectXEvent {
  void DXCallback(int32_t) override {
    KeyboardState state;
    keyboard->GetDeviceStateKeyboard(state);
    for (int32_t code = 0; code < 256; ++code) {
      if (state.Key[code] != 0) pressed = code;
    }
  }
  std::shared_ptr<InputDevice> keyboard;
  int32_t pressed = 0;
};

void PaintKnownFrame(Surface& back) {
  auto* pixels = reinterpret_cast<uint32_t*>(back.Lock({}, DDLOCK_WAIT));
  for (int32_t y = 0; y < back.Height(); ++y) {
    for (int32_t x = 0; x < back.Width(); ++x) {
      const bool box = x < 20 && y < 20;
      pixels[y * back.Width() + x] = box ? 0x0000FFU : x < back.Width() / 2 ? 0xFF0000U : 0x00FF00U;
    }
  }
  back.Unlock({});
}

}  // namespace

int main(int argc, char** argv) {
  WindowMode mode;
  if (argc == 3 && std::string(argv[1]) == "--window") {
    mode.Windowed = std::sscanf(argv[2], "%dx%d", &mode.Width, &mode.Height) == 2;
  }
  Platform machine(CreateSdlBackend(mode));
  Window& window = machine.MainWindow();
  window.Show();

  auto draw = machine.Dx().DirectDrawCreate("");
  draw->SetCooperativeLevel(window.Handle(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX);
  draw->SetDisplayMode(640, 480, 32, 0, 0);
  auto primary = draw->CreateSurface(
      SurfaceDesc{DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                  DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 0, 0, 1, nullptr});
  auto back = primary->GetAttachedSurface(DDSCAPS_BACKBUFFER);

  KeyWatcher watcher;
  watcher.keyboard = machine.Dx().DirectInputCreate()->CreateDevice("GUID_SysKeyboard");
  watcher.keyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD);
  watcher.keyboard->SetCooperativeLevel(window.Handle(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  watcher.keyboard->SetEventNotification(machine.Dx().CreateEvent(&watcher));
  watcher.keyboard->Acquire();

  Host& host = machine.HostServices();
  const uint32_t start = host.timeGetTime();
  bool announced = false;
  while (host.timeGetTime() - start < 20000) {
    window.DoEvents();
    if (watcher.pressed != 0) {
      std::printf("KEY %d\n", watcher.pressed);
      host.EndProcess(0);
    }
    if (draw->TestCooperativeLevel() == status::kOk) {
      // A flip swaps the buffers, so every frame is drawn afresh, as the game does.
      PaintKnownFrame(*back);
      primary->Flip(nullptr, DDFLIP_WAIT);
      if (!announced) std::printf("FLIPPED\n"), std::fflush(stdout);
      announced = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("NO KEY\n");
  host.EndProcess(1);
}
