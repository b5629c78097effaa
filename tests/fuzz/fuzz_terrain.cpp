// Fuzz target: any bytes as black.bmp, loaded the way the program loads its terrain at
// start-up (the 26 header bytes and their 16-bit sizes, the platform's decode, the copies
// into the grid), on the headless back end. Either the terrain loads and the grid holds the
// surface's pixels, blue, green and red with a spare byte of 0, or the load fails with a
// run-time error, which is what the program's error trap catches.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "check.h"
#include "main_window.h"
#include "error_logging.h"
#include "renderer.h"
#include "platform/headless/headless.h"
#include "program_folder.h"

namespace {

using fuzz::Require;

// The program folder of every run in this process: a copy of the library, made once, and
// the black.bmp of the input at hand. The library stays loaded after the first input, so
// each fresh State binds the same loaded copy.
const skarrow::testing::ProgramFolder& Folder() {
  static const skarrow::testing::ProgramFolder folder({});
  return folder;
}

int32_t HeaderInt32(const uint8_t* data, size_t offset) {
  return static_cast<int32_t>(uint32_t{data[offset]} | uint32_t{data[offset + 1]} << 8 |
                              uint32_t{data[offset + 2]} << 16 |
                              uint32_t{data[offset + 3]} << 24);
}

int64_t BigEndian32(const uint8_t* data, size_t offset) {
  return int64_t{data[offset]} << 24 | int64_t{data[offset + 1]} << 16 |
         int64_t{data[offset + 2]} << 8 | data[offset + 3];
}

// A run-length coded bitmap or a compressed PNG of a few bytes can claim a terrain of up to
// 32767 x 32767 pixels, which the platform accepts when the memory can be had: gigabytes and
// seconds under the sanitizers for each input, on the same path as any smaller terrain. Such
// inputs are skipped; sizes that the program or the platform refuse still run, since they fail
// at once.
bool ClaimsHugeTerrain(const uint8_t* data, size_t size) {
  constexpr int64_t kMaxRunPixels = int64_t{1} << 22;
  if (size < 26) return false;
  const bool png = data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
  const int64_t width = png ? BigEndian32(data, 16) : HeaderInt32(data, 18);
  const int64_t height = png ? BigEndian32(data, 20) : HeaderInt32(data, 22);
  const bool fits16 = width > 0 && width <= INT16_MAX && height > 0 && height <= INT16_MAX;
  return fits16 && width * height > kMaxRunPixels;
}

void WriteTerrain(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(out.good(), "black.bmp written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ClaimsHugeTerrain(data, size)) return 0;
  const std::string& folder = Folder().Path();
  WriteTerrain(folder + "/" + skarrow::kTerrainFile, data, size);

  auto backend = std::make_unique<platform::headless::HeadlessBackend>();
  backend->SetProgramFolder(folder);
  platform::Platform machine(std::move(backend));
  platform::Host& host = machine.HostServices();
  const std::string path = folder + "/" + skarrow::kTerrainFile;
  try {
    const TerrainSize size = skarrow::ReadTerrainSize(path);
    const skarrow::Terrain terrain = skarrow::LoadTerrainPicture(path, host);
    Require(terrain.Size.Width == size.Width && terrain.Size.Height == size.Height,
            "the grid has the header's size");
    Require(terrain.Bytes() == 4 * static_cast<size_t>(size.Width) * size.Height,
            "the grid has a cell for each pixel");
    for (size_t i = 0; i < terrain.Bytes(); i += 4) {
      Require(terrain[i + 3] == 0, "each grid cell's spare byte is 0");
    }
  } catch (const platform::RuntimeError& error) {
    Require(error.Number() != 0 && !error.Description().empty(), "an error number and text");
  }
  return 0;
}
