// A tiny program on the SDL2 back end for the smoke test: shows a known frame (left half red,
// right half green, a blue 20 x 20 box at the top-left corner), says "FLIPPED" once it is on the
// screen, and ends with status 0 and "KEY Q" when Q reaches its input, or with status 1 after 20
// seconds without it. With --window WxH it opens a resizable window of that
// size instead of taking the whole desktop.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using namespace platform;

void PaintKnownFrame(uint32_t* frame) {
  for (int32_t y = 0; y < Screen::kHeight; ++y) {
    for (int32_t x = 0; x < Screen::kWidth; ++x) {
      const bool box = x < 20 && y < 20;
      frame[y * Screen::kWidth + x] =
          box ? 0x0000FFU : x < Screen::kWidth / 2 ? 0xFF0000U : 0x00FF00U;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  WindowMode mode;
  if (argc == 3 && std::string(argv[1]) == "--window") {
    mode.Windowed = std::sscanf(argv[2], "%dx%d", &mode.Width, &mode.Height) == 2;
  }
  Platform machine(CreateSdlBackend(mode));
  Screen& screen = machine.Screen();
  screen.Open();

  Input& input = machine.Input();
  input.Open();
  input.OpenKeyboard();

  Host& host = machine.HostServices();
  const uint32_t start = host.Milliseconds();
  bool announced = false;
  while (host.Milliseconds() - start < 20000) {
    for (const ControlsRead& read : input.Poll().Reads) {
      if (read.Keys.Down(Key::Q)) {
        std::printf("KEY Q\n");
        return 0;
      }
    }
    if (!screen.Lost()) {
      // A present swaps the frames, so every frame is drawn afresh, as the game does.
      PaintKnownFrame(screen.Frame());
      screen.Present(true);
      if (!announced) std::printf("FLIPPED\n"), std::fflush(stdout);
      announced = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("NO KEY\n");
  return 1;
}
