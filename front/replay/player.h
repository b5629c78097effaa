// Playback: a back end over a real one (the window, or the headless one for verifying) that
// gives the program what a replay recorded, pump by pump, instead of what the real one sees,
// and checks the world against the recorded hashes. In the window it keeps the recorded pace and
// reads its own keys from the real back end: Q and Escape quit, P pauses, + and - change the
// speed, and . steps one frame while paused.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "replay/frame_observer.h"
#include "replay/replay_format.h"

namespace skarrow::replay {

class Player final : public platform::Backend, public FrameObserver {
 public:
  enum class Mode { Verify, Watch };
  struct Settings {
    Mode How = Mode::Verify;
    std::string Name;             // the replay's file name, for the answer
    int32_t FramesPerSecond = 0;  // Watch: this pace instead of the recorded one; 0 recorded
    // Verify: the one-line answer, said when the run has ended.
    std::function<void(const std::string&)> Answer;
  };

  Player(std::unique_ptr<platform::Backend> real, Replay replay, Settings settings);

  // The exit status the answer stands for: 0 when every hash held matched.
  int32_t Status() const { return failure_.empty() ? 0 : 1; }
  // The answer as it stands: the frames and hashes so far, or the first difference.
  std::string Verdict() const;

  // FrameObserver.
  void Started(const WorldView& world) override;
  void FrameDone(const WorldView& world) override;
  // Verify: says the answer and returns its status. Watch: the run's own status.
  int32_t Ended(int32_t status) override;

  // Backend: the replayed calls.
  void PollEvents(std::vector<platform::BackendEvent>& events) override;
  bool HasFocus() override { return focus_; }
  bool DisplayLost() override { return displayLost_; }
  std::optional<float> ScriptedRandom() override { return std::nullopt; }
  bool WriteErrorLine(const std::string& text) override;
  void Present(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) override;
  // The viewer's mouse stays theirs.
  void SetMouseCaptured(bool) override {}
  void PlaceCursor(int32_t, int32_t) override {}

  // Backend: the rest, passed through.
  void OpenDisplay() override { real_->OpenDisplay(); }
  // Watching in the window sounds as playing did; verifying runs on a machine without sound.
  platform::AudioOpening OpenAudio(platform::AudioSource& source) override {
    return real_->OpenAudio(source);
  }
  void ShowWindow() override { real_->ShowWindow(); }
  uint32_t Milliseconds() override { return real_->Milliseconds(); }
  void Sleep(uint32_t ms) override { real_->Sleep(ms); }
  int32_t ScreenWidth() override { return real_->ScreenWidth(); }
  int32_t ScreenHeight() override { return real_->ScreenHeight(); }
  void ShowMessage(const std::string& text) override { real_->ShowMessage(text); }
  std::string ProgramFolder() override { return real_->ProgramFolder(); }
  bool StopRequested() override { return real_->StopRequested(); }
  void SetWholeDesktop(bool whole) override { real_->SetWholeDesktop(whole); }
  bool WholeDesktop() override { return real_->WholeDesktop(); }
  std::string DisplayConnectionFailure() override { return real_->DisplayConnectionFailure(); }
  int32_t InjectedFailure(std::string_view operation) override {
    return real_->InjectedFailure(operation);
  }

 private:
  const ReplayRecord* Next() const;
  void ReplayPump(std::vector<platform::BackendEvent>& events);
  void Fail(std::string why);
  // Watch: the viewer's keys, the pace and the pause.
  void ReadViewerKeys();
  void KeepPace();
  void WaitWhilePaused();

  std::unique_ptr<platform::Backend> real_;
  Replay replay_;
  Settings settings_;
  size_t next_ = 0;  // the next record to replay
  uint32_t pump_ = 0;
  uint32_t frame_ = 0;
  int32_t hashesMatched_ = 0;
  bool focus_ = true;
  bool displayLost_ = false;
  bool quit_ = false;
  std::string failure_;  // the first difference, in words
  std::string lastErrorLine_;

  // Watch.
  std::vector<uint32_t> shown_;  // the last frame presented, to show again while paused
  int32_t shownWidth_ = 0, shownHeight_ = 0;
  bool paused_ = false;
  bool stepOnce_ = false;
  int32_t speedStep_ = 0;        // the pace is multiplied by 2 to this power
  double dueMs_ = 0;             // when the next frame is due, on the real clock
  double frameMs_ = 0;           // the recorded length of the current second's frames
  size_t paceMark_ = 0;          // the index of the next second mark in marks_
  std::vector<uint32_t> marks_;  // the frames at which the recorded seconds ended
};

}  // namespace skarrow::replay
