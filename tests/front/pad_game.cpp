// The game on the SDL back end with a virtual controller plugged in, for the real-window test.
// It runs as Skarrow does without options; each line on standard input sets one control of the
// controller: "button B 1" presses SDL's button B (0 lets it go), "axis A V" moves axis A to V.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

#include "main_window.h"
#include "platform/process.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  platform::PrepareProcess();
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    std::fprintf(stderr, "pad_game: no joysticks: %s\n", SDL_GetError());
    return 77;
  }
  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = SDL_CONTROLLER_AXIS_MAX;
  pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  pad.name = "Skarrow test controller";
  const int index = SDL_JoystickAttachVirtualEx(&pad);
  SDL_Joystick* joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
  if (!joystick) {
    std::fprintf(stderr, "pad_game: no virtual controller: %s\n", SDL_GetError());
    return 1;
  }
  // SDL locks its joysticks around each of these calls, so the game's thread may pump meanwhile.
  // Standard input is read without stdio, whose locks a reader blocked on it would hold while
  // the game's end flushes every stream.
  std::thread([joystick]() {
    std::string line;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      char what[8] = {};
      int control = 0;
      int value = 0;
      if (std::sscanf(line.c_str(), "%7s %d %d", what, &control, &value) == 3) {
        const std::string kind = what;
        if (kind == "button") SDL_JoystickSetVirtualButton(joystick, control, value != 0);
        if (kind == "axis") {
          SDL_JoystickSetVirtualAxis(joystick, control, static_cast<Sint16>(value));
        }
      }
      line.clear();
    }
  }).detach();

  platform::Platform platform(platform::CreateSdlBackend(platform::WindowMode{}));
  skarrow::MainWindow window(platform, skarrow::Options{});
  return window.Run();  // the test sends nothing more once it has quit
}
