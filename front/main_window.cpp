// Main window: the start-up and the shutdown as tables of their log lines and steps, and the
// frame loop as the list of its steps.
#include "main_window.h"

#include <functional>
#include <string>

#include "conversions.h"
#include "renderer.h"
#include "replay/world_view.h"
#include "saved_files.h"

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

// While the world stands still, the loop shows its picture this often, sleeping between.
constexpr uint32_t kHaltedFrameMilliseconds = 50;

void InsertGravity(GameLibrary& game) {
  Force gravity{};
  gravity.Kind = ForceConstant;
  gravity.Y = kGravity;
  gravity.Life = -1;
  game.InsertForce(&gravity);
}

void BindWorld(State& s) {
  s.Game.InitParticleSystem(s.Emitters.Pool.data(), kPoolCapacity, s.Emitters.FreeSlots.data(),
                            s.Terrain.Grid(), kGravity, &s.Terrain.Size);
}

// The emitters defined, the fountain on and the camera on the player.
void ReadyToPlay(State& s) {
  DefineWeapon(s.Emitters);
  s.Emitters.FountainOn = 1;
  s.Camera = Camera{round32(s.Player.X - platform::Screen::kWidth / 2.0),
                    round32(s.Player.Y - platform::Screen::kHeight / 2.0)};
}

// The push key's force, moved to the player each frame it is held.
Force PushForce() {
  Force push{};
  push.Kind = ForcePoint;
  push.Strength = -300.0f;
  return push;
}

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
            sound::SoundSettings{Settings.Volume, Settings.Muted, Settings.FountainSound}) {
  Controls.Keys = Settings.Keys;
  Controls.Pad = Settings.Pad;
  Controls.Vsync = Settings.Vsync;
}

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
      {nullptr, step([&] { terrainSize = ReadTerrainSize(terrainPath); }), false},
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
      {"Inserting force: Gravity..", step([&] { InsertGravity(s.Game); }), true},
      {"Setting up particles in Zunt..", step([&] { SetupParticles(s.Emitters); }), true},
      {"Initializing DLL Particle system and terrain..", step([&] { BindWorld(s); }), true},
      {nullptr, step([&] { ReadyToPlay(s); }), false},
      // Silent in the log: a game without sound starts as any other.
      {nullptr, step([&] { s.Sound.Open(); }), false},
      {"Starting game!", {}, false},
  };
  for (const StartupStep& each : steps) {
    if (each.Line) s.Log.Line(each.Line);
    if (each.Run && !each.Run()) return false;
    if (each.Done) s.Log.Line(kDone);
  }
  if (observer_) observer_->Started(replay::ViewOf(s));
  return true;
}

void MainWindow::BeginLoop() {
  State& s = *state_;
  PrepareReadouts(s.Screen);
  StartClock(s.Clock, s.Host, s.Settings.FramesPerSecond);
  s.Push = PushForce();
  s.AtStart = CurrentChoices();
}

PlayedChoices MainWindow::CurrentChoices() {
  State& s = *state_;
  PlayedChoices choices{s.Controls.Vsync, !s.Screen.WholeDesktop()};
  if (choices.Windowed) s.Screen.WindowSize(choices.WindowWidth, choices.WindowHeight);
  choices.Volume = s.Sound.Volume();
  choices.Muted = s.Sound.Muted();
  return choices;
}

// The frame's steps. A quit that its drawing's pump brought ends it there. While the world
// stands still (paused, or the help shown) only its picture is drawn, at a low rate.
void MainWindow::RunFrame() {
  State& s = *state_;
  const bool halted = s.Controls.WorldHalted();
  if (halted) {
    RunHaltedFrame();
    return;
  }
  if (s.Halted) ResumeClock(s.Clock, s.Host);
  s.Halted = false;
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
  s.Sound.AfterFire(s.Emitters, s.Game);
  DampWalk(s.Player);
  if (s.Emitters.FountainOn != 0) EmitFountain(s.Game, s.Host);
  FlushTerrainUpdates(s.Game);
  DrawFrame();
  if (QuitRequested()) return;
  MeasureFrameRate(s.Clock, s.Host);
  PaceFrame(s.Clock, s.Host, s.Settings.FramesPerSecond);
  if (observer_) observer_->FrameDone(replay::ViewOf(s));
  Pump();
  ActOnRequests();
}

// Nothing of the world moves: no input moves the player, no tool or emitter runs, no step. A
// jump asked for meanwhile is dropped rather than kept for later.
void MainWindow::RunHaltedFrame() {
  State& s = *state_;
  s.Halted = true;
  s.Controls.TakeJump();
  DrawFrame();
  if (QuitRequested()) return;
  s.Host.Sleep(kHaltedFrameMilliseconds);
  Pump();
  ActOnRequests();
}

// What the player's keys asked for at this frame's pumps, between two frames.
void MainWindow::ActOnRequests() {
  State& s = *state_;
  if (Controls::Take(s.Controls.SaveTerrainRequested)) {
    SaveTerrain(s.Terrain, s.Settings.SaveFolder, s.Host, s.Message);
  }
  if (Controls::Take(s.Controls.RestartRequested)) Restart();
  if (Controls::Take(s.Controls.FullScreenRequested)) {
    s.Screen.SetWholeDesktop(!s.Screen.WholeDesktop());
  }
  s.Sound.Apply(s.Controls.TakeSoundPresses());
}

void MainWindow::Restart() {
  State& s = *state_;
  const std::string path = TerrainPath(s.Settings, s.Host);
  Terrain fresh;
  try {
    const TerrainSize size = ReadTerrainSize(path);
    fresh = LoadTerrainPicture(path, s.Host);
    RequireViewSize(size, TerrainName(s.Settings));
  } catch (const platform::RuntimeError& error) {
    // A stop asked for during the load ends the run; any other failure leaves the world as it is.
    if (error.Number() == platform::status::kAborted) throw;
    ShowNote(s.Message, "Cannot start again: " + error.Description(), s.Host.Milliseconds());
    s.Host.WriteErrorLine("Skarrow: the game cannot start again: " + error.Description());
    return;
  }
  // The old grid stays until the library is bound to the new one.
  std::swap(s.Terrain, fresh);
  s.Game.ClearBufferUpdate();
  s.Game.ClearForcesList();
  s.Player = Player{};
  PlacePlayer(s.Player);
  s.Game.InitBufferUpdate();
  s.Game.InitForcesList();
  InsertGravity(s.Game);
  s.Emitters = Emitters{};
  s.Sound.ForgetShells();
  SetupParticles(s.Emitters);
  BindWorld(s);
  ReadyToPlay(s);
  s.Push = PushForce();
  s.Controls.TakeJump();
  s.Host.RestartRandom();
}

void MainWindow::Pump() { ApplyInput(state_->Input.Poll()); }

void MainWindow::ApplyInput(const platform::InputSnapshot& snapshot) {
  State& s = *state_;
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
  if (!s.Settings.DrawFrames) return;  // a verification: the world moves on all the same
  // A screenshot asked for takes this frame's picture of the world, once it has been drawn.
  s.Picture.clear();
  RenderFrame(s.Screen, s.Game,
              Scene{s.Terrain, s.Player, s.Camera, s.Controls, s.Clock.FrameRate, s.Message, s.Help,
                    s.Host.Milliseconds(), s.Controls.ScreenshotRequested ? &s.Picture : nullptr});
  if (!s.Picture.empty() && Controls::Take(s.Controls.ScreenshotRequested)) {
    SaveScreenshot(s.Picture, s.Settings.SaveFolder, s.Host, s.Message);
  }
}

int32_t MainWindow::EndIt() {
  // A run that a quit ended keeps what the player changed while playing.
  if (state_->AtStart && !state_->PendingError && QuitRequested()) state_->AtEnd = CurrentChoices();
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
    const std::optional<std::string> log = s.Log.PathToRead();
    if (log) line += "; see " + *log;
    if (const std::string replay = observer_ ? observer_->KeptReplay() : ""; !replay.empty()) {
      line.append(log ? " and the replay " : "; see the replay ").append(replay);
    }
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
