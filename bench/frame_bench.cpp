// A whole frame of the program on the headless back end at a full pool: input, the step, the
// player, both emitters, the crater updates, the render with its read-outs and the flip; plain
// (recorded:0) and recorded as --record does (recorded:1). The floor copies the frame's two full
// pictures (the view into a back buffer and that into a presenter) with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "error_logging.h"
#include "main_window.h"
#include "emitters.h"
#include "platform/headless/headless.h"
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

void BM_Frame(benchmark::State& state) {
  const skarrow::testing::ProgramFolder folder(skarrow::testing::BuildTerrain());
  auto owned = std::make_unique<platform::headless::HeadlessBackend>();
  platform::headless::HeadlessBackend& machine = *owned;
  machine.SetProgramFolder(folder.Path());
  machine.SetIdleLimit(0);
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
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = frames / comparison.WorkSeconds();
  state.counters["us/frame"] = comparison.WorkSeconds() * 1e6 / frames;
  state.counters["floor us/frame"] = comparison.FloorSeconds() * 1e6 / frames;
  state.counters["ratio"] = comparison.WorkSeconds() / comparison.FloorSeconds();
  state.counters["particles"] = particles / frames;
  state.counters["forces"] = forces / frames;
}
BENCHMARK(BM_Frame)
    ->ArgName("recorded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
