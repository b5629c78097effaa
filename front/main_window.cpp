// Main window: start-up in its fixed order, the frame loop as the list of its steps, and the
// shutdown that undoes the set-up and ends the process.
#include "main_window.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "error_logging.h"
#include "graphics.h"
#include "particle_system.h"

namespace skarrow {

namespace {

constexpr int32_t kToolSize = 10;
constexpr int32_t kFramesPerMeasurement = 20;

// Ends the process after a failure that the log could not record, naming on the same line the
// error that ended the run, if one did, since the log cannot show it either.
[[noreturn]] void EndUnlogged(platform::Host& host, const platform::RuntimeError& error,
                              const std::optional<platform::RuntimeError>& pending = {}) {
  std::string line = "Skarrow: " + error.Description() + " (error " +
                     std::to_string(error.Number()) + ")";
  if (pending) {
    line += "; the run ended on error " + std::to_string(pending->Number()) + ": " +
            pending->Description();
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  host.EndProcess(kExitUnlogged);
}

// Shutdown calls into a library that cannot be bound are skipped: there is nothing to undo.
template <typename Call>
void UnlessUnbound(Call call) {
  try {
    call();
  } catch (const platform::RuntimeError& error) {
    if (error.Number() != platform::error::kDllLoad &&
        error.Number() != platform::error::kEntryPoint) {
      throw;
    }
  }
}

}  // namespace

MainWindow::MainWindow(platform::Platform& machine) : state_(std::make_unique<State>(machine)) {
  platform::Window& window = machine.MainWindow();
  window.OnPaint = [this] { Form_Paint(); };
  // The mouse is lost with the focus; without this no key would be read any more.
  window.OnFocusGained = [this] { RegainInput(*state_, *this); };
  window.OnClose = [this] { EndIt(); };
}

MainWindow::~MainWindow() {
  platform::Window& window = state_->Machine.MainWindow();
  window.OnPaint = nullptr;
  window.OnFocusGained = nullptr;
  window.OnClose = nullptr;
}

void MainWindow::Form_Load() {
  try {
    StartLog(state_->HostServices);
  } catch (const platform::RuntimeError& error) {
    EndUnlogged(state_->HostServices, error);
  }
  Init();
}

void MainWindow::Init() {
  try {
    StartUp();
    GameLoop();
  } catch (const platform::RuntimeError& error) {
    state_->PendingError = error;
  }
  EndIt();
}

void MainWindow::StartUp() {
  State& s = *state_;
  platform::Host& host = s.HostServices;

  LogLine(host, "Entering DirectDraw Initialization..");
  InitDisplay(s);
  LogLine(host, "DirectDraw Initialization done.");

  LogLine(host, "Initializing keyboard..");
  InitKeyboard(s, *this);
  LogLine(host, kDone);
  LogLine(host, "Initializing mouse..");
  InitMouse(s, *this);
  LogLine(host, kDone);

  s.AimStep = 4.0f;
  s.PlayerX = 15.0f;
  s.PlayerY = 10.0f;
  s.Facing = 1;
  s.PlayerHalfWidth = 3;
  s.PlayerHalfHeight = 5;
  s.PlayerVX = 0.0f;
  s.PlayerVY = 0.0f;
  s.Gravity = 0.27f;

  s.Game.InitBufferUpdate();
  LogLine(host, "Initializing force system..");
  s.Game.InitForcesList();
  LogLine(host, kDone);

  Force gravity{};
  gravity.Kind = ForceConstant;
  gravity.Y = 0.27f;
  gravity.Life = -1;
  LogLine(host, "Inserting force: Gravity..");
  s.Game.InsertForce(&gravity);
  LogLine(host, kDone);

  LogLine(host, "Setting up particles in Zunt..");
  SetupParticles(s);
  LogLine(host, kDone);

  LogLine(host, "Initializing DLL Particle system and terrain..");
  s.Game.InitParticleSystem(s.ParticlePool.data(), kPoolCapacity, s.FreeSlots.data(),
                            s.TerrainBytes.data(), s.Gravity, &s.Terrain);
  LogLine(host, kDone);

  EmitterDef& weapon = s.EmitterDefs[0];
  weapon.SpeedMean = 7.0f;
  weapon.SpeedSpread = 0.5f;
  weapon.Direction = kAlongAim;
  weapon.AngleSpread = 2.0f;
  weapon.CountMean = 1.0f;
  weapon.CountSpread = 1.0f;
  weapon.Bounce = 0.2f;
  weapon.Reserved1 = 1.0f;
  weapon.Drag = 1.0f;
  weapon.Explosive = 0;

  s.FountainOn = 1;
  s.FlipFlags = platform::DDFLIP_NOVSYNC;
  s.ViewWidth = 640;
  s.ViewHeight = 480;
  s.CameraX = round32(s.PlayerX - 640 / 2.0);
  s.CameraY = round32(s.PlayerY - s.ViewHeight / 2.0);

  LogLine(host, "Starting game!");
}

void MainWindow::GameLoop() {
  BeginLoop();
  for (;;) RunFrame();
}

void MainWindow::BeginLoop() {
  State& s = *state_;
  s.GameRunning = kTrue;
  s.FrameRate = 0;
  platform::Surface& back = Existing(s.BackBuffer);
  back.SetForeColor(255, 255, 255);
  back.SetFont(platform::Font{"Terminal", 9, false});
  loop_ = LoopState{};
  loop_.RateStart = s.HostServices.timeGetTime();
  loop_.Push.Kind = ForcePoint;
  loop_.Push.Strength = -300.0f;
}

void MainWindow::RunFrame() {
  State& s = *state_;
  loop_.Push.X = s.PlayerX;
  loop_.Push.Y = s.PlayerY;
  loop_.Push.Life = 1;

  MoveWithInput();
  ApplyMouseTools();
  if (s.PushKeyDown) s.Game.InsertForce(&loop_.Push);
  s.Game.AdvancePState();
  MovePlayer();
  AimAndCamera();

  s.EmitterDefs[0].Explosive = s.InertShots ? 0 : 1;
  if (s.LeftButtonDown || s.FireKeyDown) {
    FireWeapon(s, 0, s.PlayerX, s.PlayerY, s.PlayerVX, s.PlayerVY, s.AimAngle, s.Facing);
  }
  s.PlayerVX = s.PlayerVX / 2;
  if (s.PlayerVX > 2) s.PlayerVX = 2;
  if (s.PlayerVX < -2) s.PlayerVX = -2;
  if (s.FountainOn != 0) EmitFountain(s);

  FlushTerrainUpdates(s);
  RenderFrame(s);
  MeasureFrameRate();
  s.Machine.MainWindow().DoEvents();
}

// Jump, aim and walk from the input flags. Facing follows a walk key only while it is the
// only one held.
void MainWindow::MoveWithInput() {
  State& s = *state_;
  if (s.JumpRequested) {
    s.PlayerVY = s.PlayerVY - 6.0f;
    s.JumpRequested = kFalse;
  }
  if (s.AimUp) s.AimAngle = s.AimAngle - s.AimStep;
  if (s.AimDown) s.AimAngle = s.AimAngle + s.AimStep;
  if (s.AimAngle > 90) s.AimAngle = 90;
  if (s.AimAngle < -90) s.AimAngle = -90;

  if (s.WalkRight) s.PlayerVX = s.PlayerVX + 2.0f;
  if (s.WalkLeft) s.PlayerVX = s.PlayerVX - 2.0f;
  if (s.WalkRight && !s.WalkLeft) {
    loop_.LastWalk = 1;
  } else if (s.WalkLeft && !s.WalkRight) {
    loop_.LastWalk = -1;
  } else {
    loop_.LastWalk = 0;
  }
  if (loop_.LastWalk != 0) s.Facing = loop_.LastWalk;
}

// The left button digs a 10 x 10 hole at the cursor and the right one builds a blue block;
// cells outside the terrain are skipped. The cells a tool changed go to the terrain surface at
// once; the whole terrain goes there only while the refresh switch is on.
void MainWindow::ApplyMouseTools() {
  State& s = *state_;
  CellRect changed;
  auto applyTool = [&](auto edit) {
    const float right = static_cast<float>(s.Terrain.Width - 1);
    const float bottom = static_cast<float>(s.Terrain.Height - 1);
    for (int32_t i = 0; i < kToolSize; ++i) {
      for (int32_t j = 0; j < kToolSize; ++j) {
        const float x = s.CursorX + static_cast<float>(i);
        const float y = s.CursorY + static_cast<float>(j);
        if (x >= 0 && x <= right && y >= 0 && y <= bottom) {
          const int32_t column = round32(x);
          const int32_t row = round32(y);
          const size_t cell = static_cast<size_t>(column) +
                              static_cast<size_t>(row) * static_cast<size_t>(s.Terrain.Width);
          edit(&s.TerrainBytes[4 * cell]);
          changed.Add(column, row);
        }
      }
    }
  };
  if (s.LeftButtonDown) applyTool([](uint8_t* cell) { cell[0] = cell[1] = cell[2] = cell[3] = 0; });
  if (s.RightButtonDown) applyTool([](uint8_t* cell) { cell[0] = 255; });
  if (s.RefreshAlways) {
    RefreshTerrainSurface(s);
  } else if (!changed.Empty()) {
    RefreshTerrainRect(s, changed);
  }
}

void MainWindow::MovePlayer() {
  State& s = *state_;
  s.Exchange = PlayerState{s.PlayerX,
                           s.PlayerY,
                           s.PlayerVX,
                           s.PlayerVY,
                           static_cast<float>(s.PlayerHalfWidth),
                           static_cast<float>(s.PlayerHalfHeight)};
  s.Game.MovePlayer(s.TerrainBytes.data(), &s.Exchange, s.Terrain.Width);
  s.PlayerX = s.Exchange.X;
  s.PlayerY = s.Exchange.Y;
  s.PlayerVX = s.Exchange.VX;
  s.PlayerVY = s.Exchange.VY;
}

// The aim point lies 35 pixels from the player along the aim, mirrored in x by the facing;
// the camera centres the view on the player.
void MainWindow::AimAndCamera() {
  State& s = *state_;
  const double radians = DegreesToRadians(s.AimAngle);
  s.AimX = round16(std::cos(radians) * 35 * s.Facing + s.PlayerX);
  s.AimY = round16(std::sin(radians) * 35 + s.PlayerY);
  s.CameraX = round32(s.PlayerX - s.ViewWidth / 2.0);
  s.CameraY = round32(s.PlayerY - s.ViewHeight / 2.0);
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

void MainWindow::EndIt() {
  platform::Host& host = state_->HostServices;
  try {
    Shutdown();
  } catch (const platform::RuntimeError& error) {
    EndUnlogged(host, error, state_->PendingError);
  }
  if (const auto& error = state_->PendingError) {
    std::fprintf(stderr, "Skarrow: error %d: %s (see Error.log)\n",
                 static_cast<int>(error->Number()), error->Description().c_str());
    host.EndProcess(kExitLoggedError);
  }
  host.EndProcess(kExitQuit);
}

void MainWindow::Shutdown() {
  State& s = *state_;
  platform::Host& host = s.HostServices;

  UnlessUnbound([&] { s.Game.ClearBufferUpdate(); });
  if (s.PendingError) {
    LogLine(host, "Error no: " + std::to_string(s.PendingError->Number()));
    LogLine(host, s.PendingError->Description());
  }
  LogLine(host, "Quitting game..");
  LogLine(host, "Clearing Forces..");
  UnlessUnbound([&] { s.Game.ClearForcesList(); });
  LogLine(host, kDone);

  LogLine(host, "Closing down DirectInput..");
  platform::DirectX& dx = s.Machine.Dx();
  if (s.KeyboardEvent != 0) dx.DestroyEvent(s.KeyboardEvent);
  if (s.Keyboard) s.Keyboard->Unacquire();
  if (s.Mouse) s.Mouse->Unacquire();
  ReleaseMouse(s);
  if (s.MouseEvent != 0) dx.DestroyEvent(s.MouseEvent);
  LogLine(host, kDone);

  LogLine(host, "Destroying buffers..");
  s.SpriteSurface.reset();
  s.TerrainSurface.reset();
  s.TerrainBytes.Release();
  LogLine(host, kDone);

  LogLine(host, "Restoring display mode..");
  if (s.Display) s.Display->RestoreDisplayMode();
  LogLine(host, kDone);
  LogLine(host, "Resetting DirectX Cooperative level");
  if (s.Display)
    s.Display->SetCooperativeLevel(s.Machine.MainWindow().Handle(), platform::DDSCL_NORMAL);
  LogLine(host, kDone);
  LogLine(host, "Game end.");
  EndLog(host);
}

void MainWindow::Form_Paint() { RenderFrame(*state_); }

void MainWindow::DXCallback(int32_t) { HandleInput(*state_, *this); }

void MainWindow::ToggleVsync() {
  state_->FlipFlags = state_->FlipFlags == platform::DDFLIP_NOVSYNC ? platform::DDFLIP_WAIT
                                                                    : platform::DDFLIP_NOVSYNC;
}
void MainWindow::ToggleRefresh() { state_->RefreshAlways = state_->RefreshAlways ? kFalse : kTrue; }
void MainWindow::ToggleInertShots() { state_->InertShots = state_->InertShots ? kFalse : kTrue; }

}  // namespace skarrow
