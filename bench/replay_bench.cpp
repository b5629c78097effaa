// Replays: ten minutes of recorded random play at 60 frames a second (36,000 frames) on the
// default terrain, verified as --verify does it (no picture drawn, every hash checked), with the
// time split between the frames' steps and the hashing; the size of a minute of recording; and
// a frame with and without recording.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "emitters.h"
#include "platform/headless/headless.h"
#include "program.h"
#include "random_play.h"
#include "replay/player.h"
#include "replay/recorder.h"

namespace {

using skarrow::replay::FrameObserver;
using skarrow::replay::WorldView;
using skarrow::testing::Program;
using Clock = std::chrono::steady_clock;

constexpr int32_t kFrames = 36000;
constexpr uint32_t kFrameMs =
    15;  // with a millisecond a pump, the clock moves about 1/60 s a frame

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Times what an observer does in each frame: for a verification, the hashing and its checks.
class TimedObserver final : public FrameObserver {
 public:
  explicit TimedObserver(FrameObserver& inner) : inner_(inner) {}
  void Started(const WorldView& world) override { inner_.Started(world); }
  void FrameDone(const WorldView& world) override {
    const auto start = Clock::now();
    inner_.FrameDone(world);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  int32_t Ended(int32_t status) override { return inner_.Ended(status); }
  double seconds = 0;

 private:
  FrameObserver& inner_;
};

// The replay of kFrames of seeded random play, recorded once for the whole run.
const std::string& TenMinutes() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("skarrow-bench-" + std::to_string(getpid()) + ".skr"))
                                 .string();
    std::string why;
    auto writer = skarrow::replay::ReplayWriter::Open(file, {}, why);
    skarrow::replay::Recorder* recorder = nullptr;
    Program program(
        skarrow::testing::DefaultTerrain(), Program::Library::Copy(), {}, [&](auto headless) {
          headless->SetTimeSteps(kFrameMs, 1);
          auto owned = std::make_unique<skarrow::replay::Recorder>(
              std::move(headless), std::move(writer), skarrow::replay::RecordingFacts{"bench", ""});
          recorder = owned.get();
          return owned;
        });
    program.Window().ObserveFrames(recorder);
    program.Start();
    skarrow::testing::RandomPlay play(20261226);
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      play.BeforeFrame(program);
      program.Frames(1);
    }
    play.LetGo(program);
    play.Quit(program);
    recorder->Ended(program.Frames(20));
    std::atexit([] { std::filesystem::remove(TenMinutes()); });
    return file;
  }();
  return path;
}

void BM_VerifyTenMinutes(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ReadAll(TenMinutes());
  for (auto _ : state) {
    auto parsed = skarrow::replay::ParseReplay(bytes);
    if (!parsed.Contents) return state.SkipWithError(parsed.Fault.c_str());
    std::string verdict;
    skarrow::replay::Player::Settings how;
    how.Name = "bench";
    how.Answer = [&](const std::string& line) { verdict = line; };
    skarrow::replay::Player* player = nullptr;
    skarrow::Options settings;
    settings.DrawFrames = false;
    Program program(skarrow::testing::DefaultTerrain(), Program::Library::Copy(), settings,
                    [&](auto headless) {
                      headless->SetIdleLimit(0);
                      auto owned = std::make_unique<skarrow::replay::Player>(
                          std::move(headless), std::move(*parsed.Contents), how);
                      player = owned.get();
                      return owned;
                    });
    TimedObserver timed(*player);
    program.Window().ObserveFrames(&timed);
    const auto start = Clock::now();
    const int32_t status = timed.Ended(program.Run());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (status != 0) return state.SkipWithError(verdict.c_str());
    state.counters["s"] = seconds;
    state.counters["hashing s"] = timed.seconds;
    state.counters["steps s"] = seconds - timed.seconds;
    state.counters["frames/s"] = kFrames / seconds;
  }
  state.counters["KiB/minute"] = static_cast<double>(bytes.size()) / 1024 / 10;
}
BENCHMARK(BM_VerifyTenMinutes)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// What recording adds to a frame, alone: the recorder told of a frame of a world of the
// default terrain's size and a full pool, a hash every 60th frame included, and two empty pumps.
void BM_RecordingPerFrame(benchmark::State& state) {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("skarrow-bench-frame-" + std::to_string(getpid()) + ".skr"))
                               .string();
  std::string why;
  auto machine = std::make_unique<platform::headless::HeadlessBackend>();
  machine->SetIdleLimit(0);
  skarrow::replay::Recorder recorder(std::move(machine),
                                     skarrow::replay::ReplayWriter::Open(file, {}, why),
                                     skarrow::replay::RecordingFacts{"bench", ""});
  std::vector<uint8_t> grid(size_t{1280} * 960 * 4, 0x40);
  std::vector<Particle> pool(skarrow::kPoolCapacity);
  std::vector<int32_t> freeSlots(skarrow::kPoolCapacity);
  WorldView world;
  world.Grid = grid;
  world.TerrainWidth = 1280;
  world.TerrainHeight = 960;
  world.Pool = pool;
  world.FreeSlots = freeSlots;
  world.ParticlesUsed = skarrow::kPoolCapacity - 1;
  recorder.Started(world);
  std::vector<platform::BackendEvent> events;
  for (auto _ : state) {
    recorder.PollEvents(events);
    recorder.PollEvents(events);
    recorder.FrameDone(world);
  }
  std::filesystem::remove(file);  // the time of an iteration is the time a frame gains
}
BENCHMARK(BM_RecordingPerFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
