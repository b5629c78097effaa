// Main window: owns the run's records, built in start-up order, and runs the start-up, the frame
// loop as the list of its steps, and the shutdown, which returns the exit status to main.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "emitters.h"
#include "error_logging.h"
#include "frame_pacing.h"
#include "game_library.h"
#include "input.h"
#include "options.h"
#include "overlay.h"
#include "platform/platform.h"
#include "player.h"
#include "replay/frame_observer.h"
#include "settings_file.h"
#include "sound/sound.h"
#include "terrain.h"

namespace skarrow {

// How the process ends. Status 1 always means that the log holds the error's number and
// description (and one line on standard error points there); every other failed end, whether
// the log cannot be written, there is no input or the command line is not understood, ends
// with 2 and says why on standard error only.
inline constexpr int32_t kExitQuit = 0;
inline constexpr int32_t kExitLoggedError = 1;
inline constexpr int32_t kExitUnlogged = 2;

// Everything the program keeps for the whole run, one record for each owner. The library keeps
// the addresses of the particle pool, the free slots and the grid once bound, so a State never
// moves: it lives on the heap behind the window that owns it.
struct State {
  State(platform::Platform& platform, Options settings);
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  platform::Screen& Screen;
  platform::Input& Input;
  platform::Host& Host;
  const Options Settings;  // from the command line
  skarrow::Log Log;
  GameLibrary Game;

  skarrow::Controls Controls;  // written only by the pump points' input
  skarrow::Player Player;
  skarrow::Camera Camera;
  skarrow::Terrain Terrain;    // loaded by the start-up; the shutdown frees its grid
  skarrow::Emitters Emitters;
  FrameClock Clock;
  Force Push{};                // the push key's force, moved to the player each frame
  bool Halted = false;         // the last frame stood still (paused, or the help shown)
  Note Message;                // shown over the picture for a few seconds
  HelpCard Help;               // the controls' help, laid out when first shown
  std::vector<uint32_t> Picture;  // the frame's picture, taken for a screenshot
  // What the player may change while playing, when the loop began and when a quit ended it.
  std::optional<PlayedChoices> AtStart, AtEnd;
  sound::Sound Sound;          // hears what each frame did; silent without a device

  // The run-time error that ended the run, if one did.
  std::optional<platform::RuntimeError> PendingError;
};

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

  // A pump point: the input's snapshot of this pump goes to ApplyInput.
  void Pump();
  // What a pump does with a snapshot: its reads go to the controls, and a window that asks for
  // its picture again gets the last one shown. A snapshot recorded before plays the same.
  void ApplyInput(const platform::InputSnapshot& snapshot);
  // The frame's drawing: its pump point first, which waits out a lost display (and logs its
  // return), then the picture, unless the pump brought a quit.
  void DrawFrame();

  State& Shared() { return *state_; }
  // Told of the end of start-up and of every frame: a recording or a replay. None by default.
  void ObserveFrames(replay::FrameObserver* observer) { observer_ = observer; }

 private:
  void Shutdown();
  PlayedChoices CurrentChoices();
  void RunHaltedFrame();
  void ActOnRequests();
  // The world again from its terrain file, as the start-up made it: the player at the start,
  // no particles, no forces but gravity, the fountain and the random numbers from their start.
  // The controls' switches, the clock and the bindings stay. A terrain that cannot be loaded
  // leaves the world as it was and says why in a note and on standard error.
  void Restart();

  std::unique_ptr<State> state_;
  replay::FrameObserver* observer_ = nullptr;
};

}  // namespace skarrow
