// The headless back end: no window and no devices, driven by a script of timed events and a
// clock the test controls. It keeps what the program showed (the last frame, and the most recent
// presented frames, messages and cursor moves) for inspection. Tests, benchmarks and soak runs use it;
// what it keeps stays bounded however long the run.
//
// Typical use:
//   auto owned = std::make_unique<platform::headless::HeadlessBackend>();
//   auto& machine = *owned;
//   machine.SetProgramFolder(folder);
//   machine.KeyDown(100, platform::Key::Q);      // Q pressed at 100 ms
//   platform::Platform platform(std::move(owned));
//   const int32_t status = RunProgram(platform);
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/audio.h"

namespace platform::headless {

struct ScriptEvent {
  uint32_t TimeMs = 0;  // delivered by the first pump at or after this time
  BackendEvent Event;
};

struct Presented {
  uint32_t TimeMs = 0;  // the clock when the frame was presented
  bool VSync = false;
};

struct CursorMove {
  int32_t X = 0;
  int32_t Y = 0;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();

  // --- The script. Events may be added in any order; equal times keep their order of adding.
  void Schedule(uint32_t timeMs, const BackendEvent& event);
  void KeyDown(uint32_t timeMs, Key key);
  void KeyRepeat(uint32_t timeMs, Key key);  // an auto-repeated key down
  void KeyUp(uint32_t timeMs, Key key);
  void MouseMove(uint32_t timeMs, int32_t dx, int32_t dy);
  void MouseButtonDown(uint32_t timeMs, MouseButton button);
  void MouseButtonUp(uint32_t timeMs, MouseButton button);
  // Controller pad (any number naming it while it is plugged in): a button, an axis moved to
  // value, the controller pulled out.
  void PadButtonDown(uint32_t timeMs, int32_t pad, PadButton button);
  void PadButtonUp(uint32_t timeMs, int32_t pad, PadButton button);
  void PadAxisMotion(uint32_t timeMs, int32_t pad, PadAxis axis, int32_t value);
  void PadRemoved(uint32_t timeMs, int32_t pad);
  void FocusLost(uint32_t timeMs);
  void FocusGained(uint32_t timeMs);
  void DisplayLostAt(uint32_t timeMs);      // the screen is lost from then on
  void DisplayRegainedAt(uint32_t timeMs);  // until this
  void Paint(uint32_t timeMs);
  void Close(uint32_t timeMs);
  // The connection to the display fails for good at this time: every later pump reports it.
  void ConnectionLostAt(uint32_t timeMs);
  // A stop asked for now, as a signal would: StopRequested() is true until the next pump hands
  // it on as a Close.
  void RequestStop();
  // Events not yet delivered.
  size_t PendingEvents() const;

  // --- The clock: starts at 0. Every pump (PollEvents) first advances it by pumpStepMs, then
  // delivers the due events; every present advances it by presentStepMs after recording the frame.
  void SetTime(uint32_t ms);
  void AdvanceTime(uint32_t ms);
  void SetTimeSteps(uint32_t presentStepMs, uint32_t pumpStepMs);
  // Sleep moves the clock on at once by the time asked for; this is the sum of those times.
  uint64_t SleptMs() const;

  // --- The machine.
  void SetProgramFolder(std::string path);  // default: the current directory
  void SetScreenSize(int32_t width, int32_t height);  // default 1920 x 1080
  // Replaces the built-in random generator; values are used as given.
  void SetRandom(std::function<float()> source);
  // Replaces it with a list, used in order and then from the start again.
  void SetRandomSequence(std::vector<float> values);

  // --- Fault injection. The named operation fails with status (a RuntimeError carrying it) on its
  // next `times` calls, or on every call when times < 0. Names are the operations' own: the
  // screen's "OpenDisplay", "Present", "SetFont" and "DrawText"; the input's "OpenInput",
  // "OpenKeyboard", "OpenMouse" and "CaptureMouse" (which leaves the mouse uncaptured instead of
  // throwing); the host's "ReadFileBytes", "WriteTextLine", "SaveNewFile", "OpenLibrary" and
  // "FindFunction".
  void FailOperation(const std::string& operation, int32_t status, int32_t times = -1);

  // --- Sound: no device unless the test attaches one (see audio.h).
  HeadlessAudio& Audio();

  // --- The safety limit: once the script is empty, the limit-th further pump or present closes the
  // window, so that a program that would run on for ever ends. Default 2000; 0 disables.
  void SetIdleLimit(uint32_t pumpsAndPresents);
  bool IdleLimitReached() const;

  // --- What the program did. The records below keep at least the last kKeptRecords entries of
  // each kind, oldest first, and drop older ones so that a long run does not grow them.
  static constexpr size_t kKeptRecords = 64;
  // Every present of the run, however many the records still hold.
  int32_t PresentCount() const;
  const std::vector<Presented>& Presents() const;
  // The last presented frame (FrameWidth() x FrameHeight() words, blue, green, red, spare), empty
  // before the first present.
  const std::vector<uint32_t>& LastFrame() const;
  int32_t FrameWidth() const;
  int32_t FrameHeight() const;
  // Runs after every present with the frame just presented (for tests that inspect the run).
  void OnPresent(std::function<void(const std::vector<uint32_t>& frame)> observer);
  const std::vector<std::string>& Messages() const;
  // The lines the program wrote to standard error, which the headless back end keeps instead.
  const std::vector<std::string>& ErrorLines() const;
  const std::vector<CursorMove>& CursorMoves() const;
  bool MouseCaptured() const;
  bool WindowShown() const;
  int32_t PumpCount() const;

  // --- Backend.
  void ShowWindow() override;
  void PollEvents(std::vector<BackendEvent>& events) override;
  void Present(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) override;
  uint32_t Milliseconds() override;
  void Sleep(uint32_t ms) override;
  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  void PlaceCursor(int32_t x, int32_t y) override;
  void SetMouseCaptured(bool captured) override;
  void ShowMessage(const std::string& text) override;
  bool WriteErrorLine(const std::string& text) override;
  std::string ProgramFolder() override;
  bool StopRequested() override;
  bool HasFocus() override;
  void SetWholeDesktop(bool whole) override;
  bool WholeDesktop() override;
  bool DisplayLost() override;
  std::string DisplayConnectionFailure() override;
  std::optional<float> ScriptedRandom() override;
  int32_t InjectedFailure(std::string_view operation) override;
  AudioOpening OpenAudio(AudioSource& source) override;

 private:
  struct Failure {
    int32_t Status = 0;
    int32_t Remaining = -1;
  };
  void CountIdleStep();
  template <typename Record>
  static void KeepRecent(std::vector<Record>& records, Record record);

  std::vector<ScriptEvent> script_;  // sorted by time, stable
  uint32_t now_ = 0;
  uint32_t presentStep_ = 0;
  uint32_t pumpStep_ = 0;
  uint64_t slept_ = 0;
  std::string appPath_;
  int32_t screenWidth_ = 1920;
  int32_t screenHeight_ = 1080;
  std::function<float()> random_;
  std::map<std::string, Failure, std::less<>> failures_;
  uint32_t idleLimit_ = 2000;
  uint32_t idleSteps_ = 0;
  bool idleLimitReached_ = false;
  int32_t presentCount_ = 0;
  std::vector<Presented> presents_;
  std::vector<uint32_t> lastFrame_;
  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;
  std::function<void(const std::vector<uint32_t>&)> presentObserver_;
  std::vector<std::string> messageBoxes_;
  std::vector<std::string> errorLines_;
  std::vector<CursorMove> cursorMoves_;
  bool mouseCaptured_ = false;
  bool shown_ = false;
  bool focused_ = true;
  bool wholeDesktop_ = true;
  bool displayLost_ = false;
  // Read by the load's threads while the program's thread waits for them.
  std::atomic<bool> stopRequested_ = false;
  std::optional<uint32_t> connectionLostAt_;
  int32_t pumps_ = 0;
  HeadlessAudio audio_;
};

}  // namespace platform::headless
