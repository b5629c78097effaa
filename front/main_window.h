// Main window: the program's one window and its procedures (start-up, the frame loop,
// shutdown, paint, the three toggles) and the callback object that runs the input handler.
#pragma once

#include <cstdint>
#include <memory>

#include "declarations.h"
#include "input.h"
#include "sound/sound.h"

namespace skarrow {

class MainWindow final : public platform::DirectXEvent, public WindowProcedures {
 public:
  // The window's paint, focus and close events are handled from here on.
  explicit MainWindow(platform::Platform& platform, Options settings = {});
  ~MainWindow() override;

  // The load event, the program's first code: starts the log and runs Init. Never returns.
  [[noreturn]] void Form_Load();
  // Start-up and the frame loop under one error trap, then the shutdown. Never returns.
  [[noreturn]] void Init();
  // Undoes the set-up, closes the log and ends the process with kExitQuit, kExitLoggedError
  // after an error that the log recorded, or kExitUnlogged when the log cannot be written.
  [[noreturn]] void EndIt() override;
  void Form_Paint();
  void DXCallback(int32_t eventId) override;

  void ToggleVsync() override;
  void ToggleRefresh() override;
  void ToggleInertShots() override;

  // Init's pieces, for tests and benchmarks that drive frames one at a time.
  // StartUp: every start-up step up to "Starting game!". BeginLoop: the loop's own set-up.
  // RunFrame: one frame, its message pump included.
  void StartUp();
  void BeginLoop();
  void RunFrame();

  State& Shared() { return *state_; }
  sound::Sound& Sound() { return sound_; }

 private:
  // What the frame loop keeps while it runs.
  struct LoopState {
    Force Push{};
    int32_t FrameCount = 0;
    uint32_t RateStart = 0;  // milliseconds at the last frame-rate measurement
    int16_t LastWalk = 0;    // 1 right, -1 left, 0 neither or both
    uint32_t PaceStart = 0;  // milliseconds when the paced frames began
    int32_t PacedFrames = 0; // frames since then, fewer than a second's worth
  };

  [[noreturn]] void GameLoop();
  void Shutdown();
  void MoveWithInput();
  void PushWhileHeld();
  void StepPlayer();
  void AimAndCamera();
  void DampWalk();
  void MeasureFrameRate();
  void PaceFrame();

  std::unique_ptr<State> state_;
  LoopState loop_;
  sound::Sound sound_;
};

}  // namespace skarrow
