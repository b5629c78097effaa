// Main window: the program's run: start-up, the frame loop and shutdown, which returns the
// exit status to main.
#pragma once

#include <cstdint>
#include <memory>

#include "declarations.h"
#include "input.h"
#include "sound/sound.h"

namespace skarrow {

class MainWindow final {
 public:
  explicit MainWindow(platform::Platform& platform, Options settings = {});

  // The whole run: starts the log, runs the start-up and the frames under one error trap until
  // a quit or an error, then the shutdown. Returns kExitQuit, kExitLoggedError after an error
  // that the log recorded, or kExitUnlogged when the log cannot be written or there is no
  // input.
  int32_t Run();

  // Run's pieces, for tests and benchmarks that drive frames one at a time.
  // StartUp: every start-up step up to "Starting game!"; false when the run must end at once
  // (no input), with kExitUnlogged and no shutdown. BeginLoop: the loop's own set-up.
  // RunFrame: one frame; it ends early at a pump point that brought a quit.
  bool StartUp();
  void BeginLoop();
  void RunFrame();
  bool QuitRequested() const { return state_->Controls.QuitRequested; }
  // Undoes the set-up and closes the log; returns the exit status as Run does.
  int32_t EndIt();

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

  void GameLoop();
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
