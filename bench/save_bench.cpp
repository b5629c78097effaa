// The player's saves: the terrain (F2) as the game writes it, an uncompressed 32-bit bitmap
// under a new name, flushed to the disk and renamed, beside its floor (the same bytes written
// with one call and flushed); and the screenshot (F12) as a PNG.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pictures/picture_writer.h"
#include "platform/saved_file.h"

namespace {

namespace fs = std::filesystem;

// Sky over layered ground with caves: runs of equal pixels as a drawn terrain has them.
std::vector<uint32_t> Landscape(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool ground = y > height / 3 + (x / 7 % 40) && (x / 61 + y / 53) % 5 != 0;
      pixels[static_cast<size_t>(y) * width + x] = ground ? 0x00806040u + (y / 97 % 4) * 0x101010u : 0;
    }
  }
  return pixels;
}

fs::path Folder() {
  const fs::path folder = fs::temp_directory_path() / ("bench_saves_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

void BM_SaveTerrain(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  const int32_t width = side, height = side;
  const std::vector<uint32_t> pixels = Landscape(width, height);
  const fs::path folder = Folder();
  for (auto _ : state) {
    const std::string path = platform::SaveNewFile(folder, "terrain", ".bmp", [&](platform::FileWriter& out) {
      pictures::WriteBitmap(out, pixels.data(), width, height);
    });
    state.PauseTiming();
    fs::remove(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * width * height);
  fs::remove_all(folder);
}

// The floor: the same number of bytes in one write, flushed.
void BM_SaveTerrainFloor(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  const size_t bytes = 4 * static_cast<size_t>(side) * side + 54;
  const std::vector<uint32_t> pixels = Landscape(side, side);
  const fs::path folder = Folder();
  const std::string path = (folder / "floor.bin").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const char* next = reinterpret_cast<const char*>(pixels.data());
    size_t left = bytes - 54;
    while (left > 0) {
      const ssize_t written = ::write(fd, next, left);
      if (written <= 0) break;
      next += written;
      left -= static_cast<size_t>(written);
    }
    ::fsync(fd);
    ::close(fd);
    state.PauseTiming();
    fs::remove(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  fs::remove_all(folder);
}

void BM_SaveScreenshot(benchmark::State& state) {
  const std::vector<uint32_t> pixels = Landscape(640, 480);
  const fs::path folder = Folder();
  for (auto _ : state) {
    const std::string path = platform::SaveNewFile(folder, "screenshot", ".png", [&](platform::FileWriter& out) {
      pictures::WritePng(out, pixels.data(), 640, 480);
    });
    state.PauseTiming();
    fs::remove(path);
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}

BENCHMARK(BM_SaveTerrain)->Arg(1280)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveTerrainFloor)->Arg(1280)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
