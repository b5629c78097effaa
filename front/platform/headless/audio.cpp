// The headless back end's sound: a device the test pulls by hand.
#include "platform/headless/audio.h"

namespace platform::headless {

// Gives a test a sound output with no hardware behind it. Open hands the program an output and
// keeps the Device record both share, through which Pull asks the program's source for samples on
// the caller's thread. Closing the output clears Source and Stop sets Stopped; after either, Pull
// returns an empty vector. Attach and Fail change only what the next Open does, not a device
// already open.
struct HeadlessAudio::Device {
  AudioSource* Source = nullptr;  // none once the output is closed
  bool Stopped = false;
};

namespace {

class PulledOutput final : public AudioOutput {
 public:
  PulledOutput(std::shared_ptr<HeadlessAudio::Device> device, int32_t frames)
      : device_(std::move(device)), frames_(frames) {}
  ~PulledOutput() override { device_->Source = nullptr; }
  int32_t BufferFrames() const override { return frames_; }
  bool Stopped() const override { return device_->Stopped; }

 private:
  std::shared_ptr<HeadlessAudio::Device> device_;
  int32_t frames_;
};

}  // namespace

HeadlessAudio::HeadlessAudio() = default;
HeadlessAudio::~HeadlessAudio() = default;

void HeadlessAudio::Attach(int32_t bufferFrames) {
  bufferFrames_ = bufferFrames;
  opener_ = nullptr;
  failure_.clear();
}

void HeadlessAudio::Attach(Opener open) {
  bufferFrames_ = 0;
  opener_ = std::move(open);
  failure_.clear();
}

void HeadlessAudio::Fail(std::string reason) {
  bufferFrames_ = 0;
  opener_ = nullptr;
  failure_ = std::move(reason);
}

void HeadlessAudio::Stop() {
  if (device_) device_->Stopped = true;
}

std::vector<float> HeadlessAudio::Pull(int32_t frames) {
  if (!IsOpen()) return {};
  std::vector<float> samples(static_cast<size_t>(frames) * kAudioChannels);
  device_->Source->Fill(samples.data(), frames);
  return samples;
}

bool HeadlessAudio::IsOpen() const { return device_ && device_->Source && !device_->Stopped; }

AudioOpening HeadlessAudio::Open(AudioSource& source) {
  // An opener goes first and leaves device_ as it was, so Pull does not reach the output made
  // here.
  if (opener_) return opener_(source);
  if (bufferFrames_ == 0) return {nullptr, failure_};
  device_ = std::make_shared<Device>(Device{&source, false});
  return {std::make_unique<PulledOutput>(device_, bufferFrames_), {}};
}

}  // namespace platform::headless
