// Big worlds: the program's load of black.bmp up to its first frame, and its idle, digging,
// building and whole-refresh frames, at terrain sizes from the default 1280 x 960 to
// 16384 x 16384, on the headless back end. The terrains are written at run time into a folder
// of the benchmark's own. Each benchmark reports the peak of the resident set it reached above
// what the process held before it.
//
// Floors: a load is timed beside reading the file and writing the grid's bytes once into fresh
// memory; a frame beside an idle frame of the default terrain, run by a second program with its
// own copy of the library in the same iteration.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "error_logging.h"
#include "main_window.h"
#include "emitters.h"
#include "pictures/picture.h"
#include "platform/headless/headless.h"
#include "platform/pixel_memory.h"
#include "platform/platform.h"
#include "png_writer.h"
#include "terrain/landscape.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;

// Sky above this row, ground below it, on every terrain: the player lands on it and the
// fountain's particles fall onto it, so that a frame does the same work at every size.
constexpr int32_t kGroundRow = 400;
constexpr int32_t kWarmUpFrames = 100;
// A full pool (the pool keeps one slot free), topped up before every frame: the weapon of the
// left button finds no room, so that the frames differ only in what the mouse tools and the
// refresh do.
constexpr int32_t kTopUpTo = skarrow::kPoolCapacity - 1;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// The resident set of the process in kB, now and at its peak since the last reset.
struct Resident {
  int64_t Now = 0;
  int64_t Peak = 0;
};

Resident ReadResident() {
  std::ifstream status("/proc/self/status");
  Resident resident;
  std::string name;
  while (status >> name) {
    int64_t kb = 0;
    if (name == "VmRSS:" && status >> kb) resident.Now = kb;
    if (name == "VmHWM:" && status >> kb) resident.Peak = kb;
  }
  return resident;
}

// Starts a new peak at the present resident set.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Fills the width x 3 bytes of row y, counted from the top, red, green, blue.
using RowPainter = std::function<void(int32_t y, uint8_t* rgb)>;

// Sky above kGroundRow, brown ground below it.
void SkyAndGround(int32_t width, int32_t y, uint8_t* rgb) {
  for (int32_t x = 0; x < width; ++x, rgb += 3) {
    const bool ground = y >= kGroundRow;
    rgb[0] = ground ? 0x80 : 0;
    rgb[1] = ground ? 0x50 : 0;
    rgb[2] = ground ? 0x20 : 0;
  }
}

// Writes a 24-bit bottom-up bitmap row by row, so that even a gigabyte-sized terrain needs no
// picture in memory.
void WriteBitmap(const fs::path& path, int32_t width, int32_t height, const RowPainter& paint) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  const uint64_t pixelBytes = stride * static_cast<uint64_t>(height);
  std::vector<uint8_t> header(54, 0);
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  header[0] = 'B';
  header[1] = 'M';
  put(2, static_cast<uint32_t>(std::min<uint64_t>(54 + pixelBytes, UINT32_MAX)), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, static_cast<uint32_t>(std::min<uint64_t>(pixelBytes, UINT32_MAX)), 4);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail("cannot write " + path.string());
  std::fwrite(header.data(), 1, header.size(), file);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  std::vector<uint8_t> row(stride, 0);
  for (int32_t y = height - 1; y >= 0; --y) {
    paint(y, rgb.data());
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      row[3 * x] = rgb[3 * x + 2];
      row[3 * x + 1] = rgb[3 * x + 1];
      row[3 * x + 2] = rgb[3 * x];
    }
    std::fwrite(row.data(), 1, stride, file);
  }
  if (std::fclose(file) != 0) Fail("cannot write " + path.string());
}

// How a benchmark's terrain is stored: an uncompressed 24-bit bitmap, or an 8-bit RGB PNG at
// one of zlib's compression levels.
enum class Format { Bitmap = 0, PngFast = 1, PngDefault = 6 };

void WriteTerrain(const fs::path& path, int32_t width, int32_t height, Format format,
                  const RowPainter& paint) {
  if (format == Format::Bitmap) {
    WriteBitmap(path, width, height, paint);
  } else {
    png_test::WriteRgbPng(path.string(), width, height, static_cast<int>(format), paint);
  }
}

// A program folder with its own copy of the library and a terrain: the build's default
// terrain, or a generated one of the given size.
class WorldFolder {
 public:
  WorldFolder(int32_t width, int32_t height, Format format = Format::Bitmap,
              const RowPainter& paint = {}) {
    std::string pattern = (fs::temp_directory_path() / "skarrow-bench-world-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    path_ = pattern;
    fs::copy_file(fs::path(SKARROW_PROGRAM_FOLDER) / "libGame.so", path_ / "libGame.so");
    if (width == 0) {
      fs::copy_file(fs::path(SKARROW_PROGRAM_FOLDER) / "black.bmp", path_ / "black.bmp");
    } else {
      WriteTerrain(path_ / "black.bmp", width, height, format,
                   paint ? paint : [width](int32_t y, uint8_t* rgb) { SkyAndGround(width, y, rgb); });
    }
  }
  ~WorldFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string Path() const { return path_.string(); }
  std::string Terrain() const { return (path_ / "black.bmp").string(); }

 private:
  fs::path path_;
};

// One folder a size and format for the whole process: writing a big terrain takes longer than
// loading it.
const WorldFolder& FolderFor(int32_t width, int32_t height, Format format = Format::Bitmap) {
  static std::map<std::tuple<int32_t, int32_t, Format>, std::unique_ptr<WorldFolder>> folders;
  auto& folder = folders[{width, height, format}];
  if (!folder) folder = std::make_unique<WorldFolder>(width, height, format);
  return *folder;
}

// A program on the headless back end in a folder, run one step at a time.
class Program {
 public:
  explicit Program(const WorldFolder& folder) {
    auto owned = std::make_unique<platform::headless::HeadlessBackend>();
    owned->SetProgramFolder(folder.Path());
    owned->SetIdleLimit(0);
    platform_ = std::make_unique<platform::Platform>(std::move(owned));
    window_ = std::make_unique<skarrow::MainWindow>(*platform_);
  }
  // The start-up, the loop's set-up and the first frame.
  void ToFirstFrame() {
    window_->Shared().Log.Start();
    window_->StartUp();
    window_->BeginLoop();
    window_->RunFrame();
  }
  void Frame() {
    skarrow::State& s = window_->Shared();
    while (s.Game.ReturnParticlesUsed() < kTopUpTo) skarrow::EmitFountain(s.Game, s.Host);
    window_->RunFrame();
  }
  skarrow::State& Shared() { return window_->Shared(); }

 private:
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<skarrow::MainWindow> window_;
};

// Runs body, turning the program's failures into a skipped benchmark; false after one.
template <typename Body>
bool Guarded(benchmark::State& state, Body body) {
  try {
    body();
    return true;
  } catch (const platform::RuntimeError& error) {
    state.SkipWithError(("run-time error " + std::to_string(error.Number()) + ": " +
                         error.Description()).c_str());
  }
  return false;
}

void ReportPeak(benchmark::State& state, const Resident& before, double gridBytes) {
  const Resident after = ReadResident();
  const double aboveKb = static_cast<double>(after.Peak - before.Now);
  state.counters["peak MB"] = aboveKb / 1024;
  state.counters["peak/grid"] = aboveKb * 1024 / gridBytes;
}

// The floor of a load: the file read through a 1 MiB buffer, and every byte of a fresh block
// of the grid's size, from the same allocator as the program's, written once.
void ReadAndWriteOnce(const std::string& path, size_t gridBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path);
  std::vector<uint8_t> buffer(size_t{1} << 20);
  while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
  ::close(fd);
  const auto grid = platform::PixelMemory::Allocate(gridBytes / 4, "the floor's grid");
  std::memset(grid->Data(), 0x40, gridBytes);
  benchmark::DoNotOptimize(grid->Data());
  benchmark::ClobberMemory();
}

void BM_Load(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const WorldFolder& folder = FolderFor(width, height);
  const double gridBytes = 4.0 * width * height;
  const Resident before = ReadResident();
  ResetPeak();
  bench::FloorComparison comparison;
  for (auto _ : state) {
    auto program = std::make_unique<Program>(folder);
    if (!Guarded(state, [&] { comparison.TimeWork(state, [&] { program->ToFirstFrame(); }); })) {
      return;
    }
    program.reset();
    comparison.TimeFloor([&] { ReadAndWriteOnce(folder.Terrain(), static_cast<size_t>(gridBytes)); });
  }
  const double loads = static_cast<double>(state.iterations());
  state.counters["ms/load"] = comparison.WorkSeconds() * 1e3 / loads;
  state.counters["floor ms/load"] = comparison.FloorSeconds() * 1e3 / loads;
  state.counters["ratio"] = comparison.WorkSeconds() / comparison.FloorSeconds();
  state.counters["ns/pixel"] = comparison.WorkSeconds() * 1e9 / (loads * width * height);
  ReportPeak(state, before, gridBytes);
}

// The terrain's load alone: the file's headers, the grid's fresh memory and the decode into it,
// as the program's load does it (pictures::LoadPicture), beside the same floor as the whole
// load's.
void TimeDecode(benchmark::State& state, const WorldFolder& folder, int32_t width,
                int32_t height) {
  const size_t gridBytes = 4 * static_cast<size_t>(width) * static_cast<size_t>(height);
  bench::FloorComparison comparison;
  for (auto _ : state) {
    const bool ran = Guarded(state, [&] {
      comparison.TimeWork(state, [&] {
        const pictures::Picture picture =
            pictures::LoadPicture(folder.Terrain(), [] { return false; });
        benchmark::DoNotOptimize(picture.Pixels->Data());
      });
    });
    if (!ran) return;
    comparison.TimeFloor([&] { ReadAndWriteOnce(folder.Terrain(), gridBytes); });
  }
  const double loads = static_cast<double>(state.iterations());
  state.counters["ms/load"] = comparison.WorkSeconds() * 1e3 / loads;
  state.counters["floor ms/load"] = comparison.FloorSeconds() * 1e3 / loads;
  state.counters["ratio"] = comparison.WorkSeconds() / comparison.FloorSeconds();
  state.counters["file MB"] = static_cast<double>(fs::file_size(folder.Terrain())) / 1e6;
}

// The generated sky and ground, as a bitmap or a PNG (zlib's level 6).
void BM_Decode(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const auto format = static_cast<Format>(state.range(2));
  TimeDecode(state, FolderFor(width, height, format), width, height);
}

// A terrain as the player saves it: the default landscape (terraces, caves, layers of rock)
// repeated over the size, as a bitmap or a PNG at zlib's level 1 or 6. Besides the load: the
// time that writing the file took, once.
void BM_SavedTerrain(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const auto format = static_cast<Format>(state.range(2));
  static const terrain::Image landscape = terrain::GenerateLandscape();
  const auto start = std::chrono::steady_clock::now();
  const WorldFolder folder(width, height, format, [&](int32_t y, uint8_t* rgb) {
    for (int32_t x = 0; x < width; ++x, rgb += 3) {
      const terrain::Rgb& pixel = landscape.At(x % landscape.width, y % landscape.height);
      rgb[0] = pixel.r;
      rgb[1] = pixel.g;
      rgb[2] = pixel.b;
    }
  });
  const double writeSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  TimeDecode(state, folder, width, height);
  state.counters["write ms"] = writeSeconds * 1e3;
}

enum class FrameKind { Idle, Dig, Build, Refresh };

// The frame's input, held for the whole run: the tools work on the ground below the fountain,
// away from the player, so the player's own run is the same in every kind.
void Hold(skarrow::State& s, FrameKind kind) {
  s.Controls.CursorX = 500.0f;
  s.Controls.CursorY = static_cast<float>(kGroundRow + 20);
  s.Controls.LeftButton = kind == FrameKind::Dig ? true : false;
  s.Controls.RightButton = kind == FrameKind::Build ? true : false;
  s.Controls.RefreshAlways = kind == FrameKind::Refresh ? true : false;
}

void BM_Frame(benchmark::State& state, FrameKind kind) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const Resident before = ReadResident();
  ResetPeak();
  Program world(FolderFor(width, height));
  Program floor(FolderFor(0, 0));
  bench::FloorComparison comparison;
  const bool ran = Guarded(state, [&] {
    world.ToFirstFrame();
    floor.ToFirstFrame();
    for (int32_t frame = 0; frame < kWarmUpFrames; ++frame) {
      Hold(world.Shared(), kind);
      world.Frame();
      floor.Frame();
    }
    for (auto _ : state) {
      Hold(world.Shared(), kind);
      comparison.TimeWork(state, [&] { world.Frame(); });
      comparison.TimeFloor([&] { floor.Frame(); });
    }
  });
  if (!ran) return;
  const double frames = static_cast<double>(state.iterations());
  state.counters["us/frame"] = comparison.WorkSeconds() * 1e6 / frames;
  state.counters["floor us/frame"] = comparison.FloorSeconds() * 1e6 / frames;
  state.counters["ratio"] = comparison.WorkSeconds() / comparison.FloorSeconds();
  ReportPeak(state, before, 4.0 * width * height);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"width", "height"});
  for (const int64_t side : {4096, 8192, 16384}) benchmark->Args({side, side});
}

void WithDefaultSize(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1280, 960});
  Sizes(benchmark);
}

BENCHMARK(BM_Load)->Apply(WithDefaultSize)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(4);
void SizesAndFormats(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"width", "height", "format"});
  for (const int64_t format : {0, 6}) {
    benchmark->Args({1280, 960, format});
    for (const int64_t side : {4096, 8192, 16384}) benchmark->Args({side, side, format});
  }
}

void SavedSizesAndFormats(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"width", "height", "format"});
  for (const int64_t format : {0, 1, 6}) {
    benchmark->Args({1280, 960, format});
    benchmark->Args({8192, 8192, format});
  }
}

BENCHMARK(BM_Decode)->Apply(SizesAndFormats)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_SavedTerrain)->Apply(SavedSizesAndFormats)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(BM_Frame, idle, FrameKind::Idle)->Apply(WithDefaultSize)->UseManualTime()
    ->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Frame, dig, FrameKind::Dig)->Apply(WithDefaultSize)->UseManualTime()
    ->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Frame, build, FrameKind::Build)->Apply(WithDefaultSize)->UseManualTime()
    ->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Frame, refresh, FrameKind::Refresh)->Apply(WithDefaultSize)
    ->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
