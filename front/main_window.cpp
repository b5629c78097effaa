// Main window: the start-up and the shutdown as tables of their log lines and steps, and the
// frame loop as the list of its steps.
#include "main_window.h"

#include <functional>
#include <string>

#include "conversions.h"
#include "renderer.h"

namespace skarrow {

namespace {

// The constant force on every particle, and the value bound with the pool.
constexpr float kGravity = 0.27f;

// One step of the start-up or the shutdown: the line logged before it (none for a step
// without one), what it does, and whether "    Done." is logged after it.
template <typename Action>
struct Step {
  const char* Line;
  Action Run;
  bool Done;
};
using StartupStep = Step<std::function<bool()>>;  // false: the run ends at once
using ShutdownStep = Step<std::function<void()>>;

// The lines logged when a lost display is back, before its first picture.
constexpr const char* kDisplayBackLines[] = {"Creating another surface..", kDone,
                                             "Copying blue boxes to other surface..", kDone};

// After a failure that the log could not record: one line on standard error, naming also the
// error that ended the run, if one did, since the log cannot show it either.
int32_t EndUnlogged(platform::Host& host, const platform::RuntimeError& error,
                    const std::optional<platform::RuntimeError>& pending = {}) {
  std::string line = "Skarrow: " + error.Description() + " (error " +
                     std::to_string(error.Number()) + ")";
  if (pending) {
    line += "; the run ended on error " + std::to_string(pending->Number()) + ": " +
            pending->Description();
  }
  host.WriteErrorLine(line);
  return kExitUnlogged;
}

// Shutdown calls into a library that cannot be bound are skipped: there is nothing to undo.
void UnlessUnbound(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::RuntimeError& error) {
    if (!IsBindFailure(error)) throw;
  }
}

}  // namespace

State::State(platform::Platform& platform, Options settings)
    : Screen(platform.Screen()),
      Input(platform.Input()),
      Host(platform.HostServices()),
      Settings(std::move(settings)),
      Log(Host, Settings, TerrainPath(Settings, Host)),
      Game(Host, Host.ProgramFolder() + "/libGame.so"),
      Sound(platform, Host,
            sound::SoundSettings{Settings.Volume, Settings.Muted, Settings.FountainSound}) {}

MainWindow::MainWindow(platform::Platform& platform, Options settings)
    : state_(std::make_unique<State>(platform, std::move(settings))) {}

int32_t MainWindow::Run() {
  try {
    state_->Log.Start();
  } catch (const platform::RuntimeError& error) {
    return EndUnlogged(state_->Host, error);
  }
  try {
    if (!StartUp()) return kExitUnlogged;
    BeginLoop();
    while (!QuitRequested()) RunFrame();
  } catch (const platform::RuntimeError& error) {
    // A load given up because a signal asked the program to stop ends the run as a quit does.
    if (error.Number() != platform::status::kAborted) state_->PendingError = error;
  }
  return EndIt();
}

bool MainWindow::StartUp() {
  State& s = *state_;
  const std::string terrainPath = TerrainPath(s.Settings, s.Host);
  TerrainSize terrainSize{};
  auto step = [](auto action) {
    return [action] {
      action();
      return true;
    };
  };
  const StartupStep steps[] = {
      {"Entering DirectDraw Initialization..", {}, false},
      {"Starting DirectDraw..", step([&] { s.Screen.Open(); }), true},
      {"Setting fullscreen..", {}, true},
      {"Setting 640x480x32..", {}, true},
      // The first call into the library selects its four-byte pixels.
      {nullptr, step([&] { s.Game.InitGfxMode(GfxMode4Bytes); }), false},
      {"Setting up Primary surface..", {}, true},
      {"Setting up backbuffer..", {}, true},
      {"Creating another surface..", {}, true},
      {nullptr, step([&] { terrainSize = ReadTerrainSize(terrainPath, s.Host); }), false},
      {"Creating Terrain surface from bitmap..",
       step([&] { s.Terrain = LoadTerrainPicture(terrainPath, s.Host); }), true},
      {nullptr, step([&] { RequireViewSize(terrainSize, TerrainName(s.Settings)); }), false},
      {"Copying blue boxes to other surface..", {}, true},
      {"Copying Terrain to Zunt array..", {}, true},
      {"DirectDraw Initialization done.", {}, false},
      {"Initializing keyboard..", [&] { return InitKeyboard(s.Input, s.Host); }, true},
      {"Initializing mouse..", step([&] { InitMouse(s.Input); }), true},
      {nullptr, step([&] {
         PlacePlayer(s.Player);
         s.Game.InitBufferUpdate();
       }),
       false},
      {"Initializing force system..", step([&] { s.Game.InitForcesList(); }), true},
      {"Inserting force: Gravity..", step([&] {
         Force gravity{};
         gravity.Kind = ForceConstant;
         gravity.Y = kGravity;
         gravity.Life = -1;
         s.Game.InsertForce(&gravity);
       }),
       true},
      {"Setting up particles in Zunt..", step([&] { SetupParticles(s.Emitters); }), true},
      {"Initializing DLL Particle system and terrain..", step([&] {
         s.Game.InitParticleSystem(s.Emitters.Pool.data(), kPoolCapacity,
                                   s.Emitters.FreeSlots.data(), s.Terrain.Grid(), kGravity,
                                   &s.Terrain.Size);
       }),
       true},
      {nullptr, step([&] {
         DefineWeapon(s.Emitters);
         s.Emitters.FountainOn = 1;
         s.Camera = Camera{round32(s.Player.X - platform::Screen::kWidth / 2.0),
                           round32(s.Player.Y - platform::Screen::kHeight / 2.0)};
       }),
       false},
      // Silent in the log: a game without sound starts as any other.
      {nullptr, step([&] { s.Sound.Open(); }), false},
      {"Starting game!", {}, false},
  };
  for (const StartupStep& each : steps) {
    if (each.Line) s.Log.Line(each.Line);
    if (each.Run && !each.Run()) return false;
    if (each.Done) s.Log.Line(kDone);
  }
  return true;
}

void MainWindow::BeginLoop() {
  State& s = *state_;
  PrepareReadouts(s.Screen);
  StartClock(s.Clock, s.Host, s.Settings.FramesPerSecond);
  s.Push = Force{};
  s.Push.Kind = ForcePoint;
  s.Push.Strength = -300.0f;
}

// The frame's steps. A quit that its drawing's pump brought ends it there.
void MainWindow::RunFrame() {
  State& s = *state_;
  s.Sound.BeforeFrame(s.Controls, s.Emitters, s.Camera);
  MoveWithInput(s.Player, s.Controls);
  ApplyMouseTools(s.Terrain, s.Controls);
  PushWhileHeld(s.Player, s.Controls, s.Push, s.Game);
  s.Game.AdvancePState();
  s.Sound.AfterStep(s.Emitters, s.Camera, s.Player);
  StepPlayer(s.Player, s.Game, s.Terrain.Grid(), s.Terrain.Size.Width);
  s.Sound.AfterMove(s.Player, s.Game);
  AimAndCamera(s.Player, s.Camera);
  FireWhileHeld(s.Emitters, s.Controls, s.Player, s.Game, s.Host);
  s.Sound.AfterFire(s.Emitters, s.Game, s.Controls);
  DampWalk(s.Player);
  if (s.Emitters.FountainOn != 0) EmitFountain(s.Game, s.Host);
  FlushTerrainUpdates(s.Game);
  DrawFrame();
  if (QuitRequested()) return;
  MeasureFrameRate(s.Clock, s.Host);
  PaceFrame(s.Clock, s.Host, s.Settings.FramesPerSecond);
  Pump();
}

void MainWindow::Pump() {
  State& s = *state_;
  const platform::InputSnapshot& snapshot = s.Input.Poll();
  ReadControls(s.Controls, snapshot);
  for (int32_t i = 0; i < snapshot.Redraws; ++i) s.Screen.Redraw(s.Controls.Vsync);
}

void MainWindow::DrawFrame() {
  State& s = *state_;
  bool waited = false;
  while (s.Screen.Lost()) {
    Pump();
    if (QuitRequested()) return;
    waited = true;
  }
  Pump();
  if (QuitRequested()) return;
  // The log's failure here must neither freeze the picture nor be lost: it is kept for the end.
  if (waited) {
    for (const char* line : kDisplayBackLines) s.Log.LineDuringPlay(line);
  }
  RenderFrame(s.Screen, s.Game,
              Scene{s.Terrain, s.Player, s.Camera, s.Controls, s.Clock.FrameRate});
}

int32_t MainWindow::EndIt() {
  State& s = *state_;
  s.Sound.Close();
  try {
    Shutdown();
  } catch (const platform::RuntimeError& error) {
    return EndUnlogged(s.Host, error, s.PendingError);
  }
  if (const auto& failure = s.Log.KeptFailure()) {
    return EndUnlogged(s.Host, *failure, s.PendingError);
  }
  if (const auto& error = s.PendingError) {
    // The words first, as the log has them; the number and the log's path after them.
    std::string line = "Skarrow: " + error->Description() + " (error " +
                       std::to_string(error->Number());
    if (const std::optional<std::string> log = s.Log.PathToRead()) line += "; see " + *log;
    s.Host.WriteErrorLine(line + ")");
    return kExitLoggedError;
  }
  return kExitQuit;
}

void MainWindow::Shutdown() {
  State& s = *state_;
  UnlessUnbound([&] { s.Game.ClearBufferUpdate(); });
  if (s.PendingError) {
    s.Log.Line("Error no: " + std::to_string(s.PendingError->Number()));
    s.Log.Line(s.PendingError->Description());
  }
  const ShutdownStep steps[] = {
      {"Quitting game..", {}, false},
      {"Clearing Forces..", [&] { UnlessUnbound([&] { s.Game.ClearForcesList(); }); }, true},
      {"Closing down DirectInput..", [&] { CloseInput(s.Input); }, true},
      // No call into the library follows this point.
      {"Destroying buffers..", [&] { s.Terrain.Memory.reset(); }, true},
      {"Restoring display mode..", {}, true},
      {"Resetting DirectX Cooperative level", {}, true},
      {"Game end.", {}, false},
  };
  for (const ShutdownStep& each : steps) {
    s.Log.Line(each.Line);
    if (each.Run) each.Run();
    if (each.Done) s.Log.Line(kDone);
  }
  s.Log.End();
}

}  // namespace skarrow
