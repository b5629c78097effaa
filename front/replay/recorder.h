// Recording: a back end over the real one that writes down what the real one delivers at each
// pump and what it answers about the focus and the display, and, told of each frame, the
// world's hash every 60 frames. Everything else passes straight through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "replay/frame_observer.h"
#include "replay/replay_file.h"
#include "replay/replay_format.h"

namespace skarrow::replay {

struct RecordingFacts {
  std::string ProgramVersion;
  std::string TerrainPath;  // the file given for the terrain; empty: black.bmp beside the program
  // The run's controls, which its replay plays under.
  Bindings Keys = DefaultBindings();
  PadBindings Pad = DefaultPadBindings();
};

// The grid hash of the build's default terrain: a run on it leaves the terrain out of the file.
inline constexpr uint64_t kDefaultTerrainHash = 0x2C0B8A674CDEC206;

class Recorder final : public platform::Backend, public FrameObserver {
 public:
  Recorder(std::unique_ptr<platform::Backend> real, std::unique_ptr<ReplayWriter> file,
           RecordingFacts facts);

  // FrameObserver.
  void Started(const WorldView& world) override;
  void FrameDone(const WorldView& world) override;
  // Writes the end record and closes the file; a run that never started leaves no file.
  int32_t Ended(int32_t status) override;
  // The file once start-up was done: a run that ends before leaves none.
  std::string KeptReplay() const override { return started_ && file_ ? file_->Path() : ""; }

  // Backend: the recorded calls.
  void PollEvents(std::vector<platform::BackendEvent>& events) override;
  bool HasFocus() override;
  bool DisplayLost() override;

  // Backend: the rest, passed through.
  void OpenDisplay() override { real_->OpenDisplay(); }
  platform::AudioOpening OpenAudio(platform::AudioSource& source) override {
    return real_->OpenAudio(source);
  }
  void ShowWindow() override { real_->ShowWindow(); }
  void Present(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) override {
    real_->Present(pixels, width, height, vsync);
  }
  uint32_t Milliseconds() override { return real_->Milliseconds(); }
  void Sleep(uint32_t ms) override { real_->Sleep(ms); }
  int32_t ScreenWidth() override { return real_->ScreenWidth(); }
  int32_t ScreenHeight() override { return real_->ScreenHeight(); }
  void PlaceCursor(int32_t x, int32_t y) override { real_->PlaceCursor(x, y); }
  void SetMouseCaptured(bool captured) override { real_->SetMouseCaptured(captured); }
  void ShowMessage(const std::string& text) override { real_->ShowMessage(text); }
  bool WriteErrorLine(const std::string& text) override { return real_->WriteErrorLine(text); }
  std::string ProgramFolder() override { return real_->ProgramFolder(); }
  bool StopRequested() override { return real_->StopRequested(); }
  void SetWholeDesktop(bool whole) override { real_->SetWholeDesktop(whole); }
  bool WholeDesktop() override { return real_->WholeDesktop(); }
  std::string DisplayConnectionFailure() override { return real_->DisplayConnectionFailure(); }
  std::optional<float> ScriptedRandom() override { return real_->ScriptedRandom(); }
  int32_t InjectedFailure(std::string_view operation) override {
    return real_->InjectedFailure(operation);
  }

 private:
  struct Sampled {
    bool Value;
    bool Fresh = false;  // asked of the real back end since the last pump
  };
  bool Answer(Sampled& answer, replay::Answer which, bool real);
  // Hands what was recorded since the last flush to the file as a chunk, and flushes the file
  // when a second has passed since the last flush.
  void Commit();
  void FlushIfDue();

  std::unique_ptr<platform::Backend> real_;
  std::unique_ptr<ReplayWriter> file_;
  RecordingFacts facts_;
  RecordEncoder records_;
  bool started_ = false;
  uint32_t pump_ = 0;
  uint32_t frame_ = 0;
  // What the replay assumes before any answer is recorded: focused, display usable.
  Sampled focus_{true};
  Sampled displayLost_{false};
  uint32_t lastFlush_ = 0;
  uint32_t lastSecond_ = 0;
};

}  // namespace skarrow::replay
