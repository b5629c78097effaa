// Main window: start-up in its fixed order, the frame loop as the list of its steps, and the
// shutdown that undoes the set-up.
#include "main_window.h"

#include <cmath>
#include <optional>
#include <string>

#include "error_logging.h"
#include "graphics.h"
#include "particle_system.h"

namespace skarrow {

namespace {

constexpr int32_t kFramesPerMeasurement = 20;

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
template <typename Call>
void UnlessUnbound(Call call) {
  try {
    call();
  } catch (const platform::RuntimeError& error) {
    if (!IsBindFailure(error)) throw;
  }
}

}  // namespace

MainWindow::MainWindow(platform::Platform& platform, Options settings)
    : state_(std::make_unique<State>(platform, std::move(settings))),
      sound_(sound::SoundSettings{state_->Settings.Volume, state_->Settings.Muted,
                                  state_->Settings.FountainSound}) {}

int32_t MainWindow::Run() {
  try {
    StartLog(*state_);
  } catch (const platform::RuntimeError& error) {
    return EndUnlogged(state_->HostServices, error);
  }
  try {
    if (!StartUp()) return kExitUnlogged;
    GameLoop();
  } catch (const platform::RuntimeError& error) {
    // A load given up because a signal asked the program to stop ends the run as a quit does.
    if (error.Number() != platform::status::kAborted) state_->PendingError = error;
  }
  return EndIt();
}

bool MainWindow::StartUp() {
  State& s = *state_;

  LogLine(s, "Entering DirectDraw Initialization..");
  InitDisplay(s);
  LogLine(s, "DirectDraw Initialization done.");

  LogLine(s, "Initializing keyboard..");
  if (!InitKeyboard(s.Platform.Input(), s.HostServices)) return false;
  LogLine(s, kDone);
  LogLine(s, "Initializing mouse..");
  InitMouse(s.Platform.Input());
  LogLine(s, kDone);

  s.AimStep = 4.0f;
  s.PlayerX = 15.0f;
  s.PlayerY = 10.0f;
  s.Facing = 1;
  s.PlayerHalfWidth = 3;
  s.PlayerHalfHeight = 5;
  s.PlayerVX = 0.0f;
  s.PlayerVY = 0.0f;
  s.Gravity = kGravity;

  s.Game.InitBufferUpdate();
  LogLine(s, "Initializing force system..");
  s.Game.InitForcesList();
  LogLine(s, kDone);

  Force gravity{};
  gravity.Kind = ForceConstant;
  gravity.Y = kGravity;
  gravity.Life = -1;
  LogLine(s, "Inserting force: Gravity..");
  s.Game.InsertForce(&gravity);
  LogLine(s, kDone);

  LogLine(s, "Setting up particles in Zunt..");
  SetupParticles(s);
  LogLine(s, kDone);

  LogLine(s, "Initializing DLL Particle system and terrain..");
  s.Game.InitParticleSystem(s.ParticlePool.data(), kPoolCapacity, s.FreeSlots.data(),
                            s.TerrainBytes.data(), s.Gravity, &s.GridSize);
  LogLine(s, kDone);

  DefineWeapon(s);

  s.FountainOn = 1;
  s.ViewWidth = kViewWidth;
  s.ViewHeight = kViewHeight;
  s.CameraX = round32(s.PlayerX - s.ViewWidth / 2.0);
  s.CameraY = round32(s.PlayerY - s.ViewHeight / 2.0);

  // Silent in the log: a game without sound starts as any other.
  sound_.Open(s.Platform, s.HostServices);
  LogLine(s, "Starting game!");
  return true;
}

void MainWindow::GameLoop() {
  BeginLoop();
  while (!QuitRequested()) RunFrame();
}

void MainWindow::BeginLoop() {
  State& s = *state_;
  s.GameRunning = true;
  s.FrameRate = 0;
  platform::Surface& back = Existing(s.BackBuffer);
  back.SetForeColor(255, 255, 255);
  back.SetFont(platform::Font{"Terminal", 9, false});
  loop_ = LoopState{};
  loop_.RateStart = s.HostServices.timeGetTime();
  loop_.Push.Kind = ForcePoint;
  loop_.Push.Strength = -300.0f;
  if (s.Settings.FramesPerSecond != 0) loop_.PaceStart = s.HostServices.timeGetTime();
}

// The frame's steps. A quit that its drawing's pump brought ends it there.
void MainWindow::RunFrame() {
  State& s = *state_;
  sound_.BeforeFrame(s);
  MoveWithInput();
  ApplyMouseTools(s);
  PushWhileHeld();
  s.Game.AdvancePState();
  sound_.AfterStep(s);
  StepPlayer();
  sound_.AfterMove(s);
  AimAndCamera();
  FireWhileHeld(s);
  sound_.AfterFire(s);
  DampWalk();
  if (s.FountainOn != 0) EmitFountain(s);
  FlushTerrainUpdates(s);
  RenderFrame(s);
  if (QuitRequested()) return;
  MeasureFrameRate();
  PaceFrame();
  Pump(s);
}

// Jump, aim and walk from the input flags. Facing follows a walk key only while it is the
// only one held.
void MainWindow::MoveWithInput() {
  State& s = *state_;
  Controls& controls = s.Controls;
  if (controls.TakeJump()) s.PlayerVY = s.PlayerVY - 6.0f;
  if (controls.AimUp) s.AimAngle = s.AimAngle - s.AimStep;
  if (controls.AimDown) s.AimAngle = s.AimAngle + s.AimStep;
  if (s.AimAngle > 90) s.AimAngle = 90;
  if (s.AimAngle < -90) s.AimAngle = -90;

  if (controls.WalkRight) s.PlayerVX = s.PlayerVX + 2.0f;
  if (controls.WalkLeft) s.PlayerVX = s.PlayerVX - 2.0f;
  if (controls.WalkRight && !controls.WalkLeft) {
    loop_.LastWalk = 1;
  } else if (controls.WalkLeft && !controls.WalkRight) {
    loop_.LastWalk = -1;
  } else {
    loop_.LastWalk = 0;
  }
  if (loop_.LastWalk != 0) s.Facing = loop_.LastWalk;
}

// While its key is held, a repelling point force at the player for one step.
void MainWindow::PushWhileHeld() {
  State& s = *state_;
  if (!s.Controls.Push) return;
  loop_.Push.X = s.PlayerX;
  loop_.Push.Y = s.PlayerY;
  loop_.Push.Life = 1;
  s.Game.InsertForce(&loop_.Push);
}

// The library moves the player one step against the terrain, through the player record.
void MainWindow::StepPlayer() {
  State& s = *state_;
  s.PlayerRecord = PlayerState{s.PlayerX,
                               s.PlayerY,
                               s.PlayerVX,
                               s.PlayerVY,
                               static_cast<float>(s.PlayerHalfWidth),
                               static_cast<float>(s.PlayerHalfHeight)};
  s.Game.MovePlayer(s.TerrainBytes.data(), &s.PlayerRecord, s.GridSize.Width);
  s.PlayerX = s.PlayerRecord.X;
  s.PlayerY = s.PlayerRecord.Y;
  s.PlayerVX = s.PlayerRecord.VX;
  s.PlayerVY = s.PlayerRecord.VY;
}

// The aim point lies 35 pixels from the player along the aim, mirrored in x by the facing;
// the camera centres the view on the player.
void MainWindow::AimAndCamera() {
  State& s = *state_;
  const double radians = DegreesToRadians(s.AimAngle);
  s.AimX = round32(std::cos(radians) * 35 * s.Facing + s.PlayerX);
  s.AimY = round32(std::sin(radians) * 35 + s.PlayerY);
  s.CameraX = round32(s.PlayerX - s.ViewWidth / 2.0);
  s.CameraY = round32(s.PlayerY - s.ViewHeight / 2.0);
}

// The walk's damping: half the speed across, at most 2 pixels a step either way.
void MainWindow::DampWalk() {
  State& s = *state_;
  s.PlayerVX = s.PlayerVX / 2;
  if (s.PlayerVX > 2) s.PlayerVX = 2;
  if (s.PlayerVX < -2) s.PlayerVX = -2;
}

// Frames per second over the last 20 frames. When no millisecond has passed the rate keeps
// its value instead of dividing by zero.
void MainWindow::MeasureFrameRate() {
  State& s = *state_;
  if (++loop_.FrameCount < kFramesPerMeasurement) return;
  const uint32_t now = s.HostServices.timeGetTime();
  const int32_t elapsed = static_cast<int32_t>(now - loop_.RateStart);
  if (elapsed != 0) s.FrameRate = round32(20000.0 / elapsed);
  loop_.RateStart = s.HostServices.timeGetTime();
  loop_.FrameCount = 0;
}

// With a frame-rate limit of N, frame k after the pacing began is due k / N seconds later; the
// loop sleeps until then. A frame more than one period late starts the pacing afresh instead of
// rushing the frames after it. Each second's worth of frames moves the start on by a second,
// so the count stays small and the clock's wrap-around does no harm.
void MainWindow::PaceFrame() {
  const int32_t fps = state_->Settings.FramesPerSecond;
  if (fps == 0) return;
  platform::Host& host = state_->HostServices;
  const int64_t due = int64_t{++loop_.PacedFrames} * 1000 / fps;
  const int64_t elapsed = static_cast<uint32_t>(host.timeGetTime() - loop_.PaceStart);
  if (elapsed < due) {
    host.Sleep(static_cast<uint32_t>(due - elapsed));
  } else if (elapsed - due > 1000 / fps) {
    loop_.PaceStart = host.timeGetTime();
    loop_.PacedFrames = 0;
    return;
  }
  if (loop_.PacedFrames == fps) {
    loop_.PaceStart += 1000;
    loop_.PacedFrames = 0;
  }
}

int32_t MainWindow::EndIt() {
  sound_.Close();
  platform::Host& host = state_->HostServices;
  try {
    Shutdown();
  } catch (const platform::RuntimeError& error) {
    return EndUnlogged(host, error, state_->PendingError);
  }
  if (const auto& error = state_->PendingError) {
    // The words first, as the log has them; the number and the log's path after them.
    std::string line = "Skarrow: " + error->Description() + " (error " +
                       std::to_string(error->Number());
    if (!LogsToStandardError(*state_)) line += "; see " + LogPath(*state_);
    host.WriteErrorLine(line + ")");
    return kExitLoggedError;
  }
  return kExitQuit;
}

void MainWindow::Shutdown() {
  State& s = *state_;

  UnlessUnbound([&] { s.Game.ClearBufferUpdate(); });
  if (s.PendingError) {
    LogLine(s, "Error no: " + std::to_string(s.PendingError->Number()));
    LogLine(s, s.PendingError->Description());
  }
  LogLine(s, "Quitting game..");
  LogLine(s, "Clearing Forces..");
  UnlessUnbound([&] { s.Game.ClearForcesList(); });
  LogLine(s, kDone);

  LogLine(s, "Closing down DirectInput..");
  CloseInput(s.Platform.Input());
  LogLine(s, kDone);

  LogLine(s, "Destroying buffers..");
  DestroyBuffers(s);
  LogLine(s, kDone);

  LogLine(s, "Restoring display mode..");
  RestoreDisplayMode(s);
  LogLine(s, kDone);
  LogLine(s, "Resetting DirectX Cooperative level");
  ResetCooperativeLevel(s);
  LogLine(s, kDone);
  LogLine(s, "Game end.");
  EndLog(s);
}

}  // namespace skarrow
