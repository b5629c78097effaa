// A whole frame of the program on the headless back end at a full pool: input, the step, the
// player, both emitters, the crater updates, the render with its read-outs and the flip; plain
// (recorded:0) and recorded as --record does (recorded:1); without sound and with SDL's sound
// device open (sound:1: its disk driver, writing to /dev/null from its own thread at the
// device's pace). The floor copies the frame's two full pictures (the view into a back buffer and
// that into a presenter) with memcpy. BM_ShotLatency times a shot from its frame to the device's
// pull that carries it, at 60 frames a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "error_logging.h"
#include "main_window.h"
#include "emitters.h"
#include "platform/headless/headless.h"
#include "platform/sdl/audio.h"
#include "program_folder.h"
#include "replay/recorder.h"
#include "timing.h"

namespace {

constexpr int32_t kWarmUpFrames = 300;
// The pool is topped up between frames to this many particles, which leaves the weapon room
// for its bursts of at most two.
constexpr int32_t kTopUpTo = skarrow::kPoolCapacity - 1 - 2;

// Adds fountain particles, the game's own, until the pool holds `live` of them.
void TopUp(skarrow::State& s, int32_t live) {
  while (s.Game.ReturnParticlesUsed() < live) skarrow::EmitFountain(s.Game, s.Host);
}

// SDL's disk driver: a real device thread that pulls at the device's pace and plays nowhere.
void UseSdlDiskAudio(platform::headless::HeadlessBackend& machine) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  machine.Audio().Attach([](platform::AudioSource& source) {
    return platform::sdl::OpenAudio(source);
  });
}

void BM_Frame(benchmark::State& state) {
  const skarrow::testing::ProgramFolder folder(skarrow::testing::BuildTerrain());
  auto owned = std::make_unique<platform::headless::HeadlessBackend>();
  platform::headless::HeadlessBackend& machine = *owned;
  machine.SetProgramFolder(folder.Path());
  machine.SetIdleLimit(0);
  if (state.range(1) == 1) UseSdlDiskAudio(machine);
  machine.KeyDown(0, platform::Key::LeftCtrl);  // the weapon fires from the first frame on
  // With argument 1 the run is recorded, as --record does, into the program's folder.
  std::unique_ptr<platform::Backend> backend = std::move(owned);
  skarrow::replay::Recorder* recorder = nullptr;
  if (state.range(0) == 1) {
    std::string why;
    auto file = skarrow::replay::ReplayWriter::Open(folder.Path() + "/run.skr", {}, why);
    auto recording = std::make_unique<skarrow::replay::Recorder>(
        std::move(backend), std::move(file), skarrow::replay::RecordingFacts{"bench", ""});
    recorder = recording.get();
    backend = std::move(recording);
  }
  platform::Platform platform(std::move(backend));
  skarrow::MainWindow window(platform);
  window.ObserveFrames(recorder);
  skarrow::State& s = window.Shared();

  bench::FloorComparison comparison;
  double particles = 0;
  double forces = 0;
  try {
    s.Log.Start();
    window.StartUp();
    window.BeginLoop();
    // The pool fills over the warm-up, so that the particles spread as a fountain's do.
    for (int32_t frame = 1; frame <= kWarmUpFrames; ++frame) {
      TopUp(s, kTopUpTo * frame / kWarmUpFrames);
      window.RunFrame();
    }
    // With argument 1 the controls' help is shown over every timed frame (the game stands still).
    s.Controls.HelpShown = state.range(2) == 1;

    const auto* terrain = reinterpret_cast<const uint32_t*>(s.Terrain.Grid());
    const int32_t terrainWidth = s.Terrain.Size.Width;
    constexpr int32_t kViewWidth = platform::Screen::kWidth;
    constexpr int32_t kViewHeight = platform::Screen::kHeight;
    std::vector<uint32_t> backBuffer(static_cast<size_t>(kViewWidth) * kViewHeight);
    std::vector<uint32_t> presented(backBuffer.size());
    const size_t rowBytes = static_cast<size_t>(kViewWidth) * sizeof(uint32_t);
    for (auto _ : state) {
      TopUp(s, kTopUpTo);
      particles += s.Game.ReturnParticlesUsed();
      comparison.TimeWork(state, [&] { window.RunFrame(); });
      forces += s.Game.ReturnForcesUsed();
      comparison.TimeFloor([&] {
        for (int32_t row = 0; row < kViewHeight; ++row) {
          std::memcpy(backBuffer.data() + static_cast<size_t>(row) * kViewWidth,
                      terrain + static_cast<size_t>(row) * terrainWidth, rowBytes);
        }
        std::memcpy(presented.data(), backBuffer.data(), backBuffer.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
      });
    }
  } catch (const platform::RuntimeError& error) {
    state.SkipWithError(("run-time error " + std::to_string(error.Number()) + ": " +
                         error.Description()).c_str());
    return;
  }
  if (state.range(1) == 1 && !s.Sound.Listening()) state.SkipWithError("no sound device");
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = frames / comparison.WorkSeconds();
  state.counters["us/frame"] = comparison.WorkSeconds() * 1e6 / frames;
  state.counters["floor us/frame"] = comparison.FloorSeconds() * 1e6 / frames;
  state.counters["ratio"] = comparison.WorkSeconds() / comparison.FloorSeconds();
  state.counters["particles"] = particles / frames;
  state.counters["forces"] = forces / frames;
}
BENCHMARK(BM_Frame)
    ->ArgNames({"recorded", "sound", "help"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Sits between the device and the program's mixer and notes the first pull, after it is armed,
// that carries a loud sample: when it ran and where in its buffer the sample lies.
class Ear final : public platform::AudioSource {
 public:
  using Clock = std::chrono::steady_clock;
  explicit Ear(platform::AudioSource& mixer) : mixer_(mixer) {}

  void Fill(float* samples, int32_t frames) override {
    mixer_.Fill(samples, frames);
    if (!armed_.load()) return;
    for (int32_t i = 0; i < frames * platform::kAudioChannels; ++i) {
      if (std::abs(samples[i]) > 0.05f) {
        heardAfter_.store(Clock::now().time_since_epoch().count());
        heardFrame_.store(i / platform::kAudioChannels);
        armed_.store(false);
        return;
      }
    }
  }
  void Arm() {
    heardAfter_.store(0);
    armed_.store(true);
  }
  // When the loud sample's pull ran, in the clock's ticks, and the sample's frame in it; 0 and
  // -1 until then.
  int64_t HeardAt() const { return heardAfter_.load(); }
  int32_t HeardFrame() const { return heardFrame_.load(); }

 private:
  platform::AudioSource& mixer_;
  std::atomic<bool> armed_{false};
  std::atomic<int64_t> heardAfter_{0};
  std::atomic<int32_t> heardFrame_{-1};
};

// Whether the weapon fired in the frame just run: its particles are the ones still at their
// first life, the step having not yet aged them.
bool FiredThisFrame(const skarrow::State& s) {
  const auto& pool = s.Emitters.Pool;
  return std::any_of(pool.begin(), pool.end(), [](const Particle& p) {
    return p.Explosive == 1 && p.Life == 400;
  });
}

// One shot an iteration, fired from quiet play at a steady 60 frames a second (the frames sleep
// until they are due, as --fps 60 does). Counters: the time from the end of the frame that fired
// to the pull that carries the burst's first loud sample, plus that sample's place in the pull;
// and the same plus the device's own buffer, which plays out before the pull's: the most it can
// take to reach the speaker with SDL's callback devices.
void BM_ShotLatency(benchmark::State& state) {
  using Clock = Ear::Clock;
  const skarrow::testing::ProgramFolder folder(skarrow::testing::BuildTerrain());
  auto owned = std::make_unique<platform::headless::HeadlessBackend>();
  platform::headless::HeadlessBackend& machine = *owned;
  machine.SetProgramFolder(folder.Path());
  machine.SetIdleLimit(0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  std::unique_ptr<Ear> ear;
  int32_t bufferFrames = 0;
  machine.Audio().Attach([&](platform::AudioSource& mixer) {
    ear = std::make_unique<Ear>(mixer);
    platform::AudioOpening opening = platform::sdl::OpenAudio(*ear);
    if (opening.Output) bufferFrames = opening.Output->BufferFrames();
    return opening;
  });
  platform::Platform platform(std::move(owned));
  skarrow::MainWindow window(platform, skarrow::Options{.FountainSound = false});
  skarrow::State& s = window.Shared();

  const auto period = std::chrono::microseconds(1000000 / 60);
  auto due = Clock::now();
  auto frame = [&] {
    window.RunFrame();
    due += period;
    std::this_thread::sleep_until(due);
  };
  std::vector<double> latencies;
  try {
    s.Log.Start();
    window.StartUp();
    window.BeginLoop();
    if (!s.Sound.Listening()) return state.SkipWithError("no sound device");
    for (int32_t i = 0; i < 120; ++i) frame();  // the player lands; its thud fades
    for (auto _ : state) {
      for (int32_t i = 0; i < 30; ++i) frame();  // the last shot's craters fade
      ear->Arm();
      s.Controls.Fire = true;
      Clock::time_point fired{};
      while (fired == Clock::time_point{}) {
        window.RunFrame();
        if (FiredThisFrame(s)) fired = Clock::now();
        due += period;
        std::this_thread::sleep_until(due);
      }
      s.Controls.Fire = false;
      while (ear->HeardAt() == 0) frame();
      const Clock::time_point heard{Clock::duration(ear->HeardAt())};
      latencies.push_back(std::chrono::duration<double, std::milli>(heard - fired).count() +
                          1000.0 * ear->HeardFrame() / platform::kAudioRate);
    }
  } catch (const platform::RuntimeError& error) {
    state.SkipWithError(("run-time error " + std::to_string(error.Number()) + ": " +
                         error.Description()).c_str());
    return;
  }
  if (latencies.empty()) return;
  const double buffer = 1000.0 * bufferFrames / platform::kAudioRate;
  double sum = 0;
  for (double latency : latencies) sum += latency;
  const double worst = *std::max_element(latencies.begin(), latencies.end());
  state.counters["ms to pull"] = sum / static_cast<double>(latencies.size());
  state.counters["worst ms to pull"] = worst;
  state.counters["worst ms to speaker"] = worst + buffer;
}
BENCHMARK(BM_ShotLatency)->Iterations(20)->Unit(benchmark::kMillisecond);


}  // namespace
