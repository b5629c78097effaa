// Terrain: the header check, the loader and the mouse tools.
#include "terrain.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "conversions.h"
#include "platform/screen.h"

namespace skarrow {

namespace {

constexpr int32_t kToolSize = 10;

int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[offset]) |
                              static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                              static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

uint32_t ReadBigEndian32(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) << 24 |
         static_cast<uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<uint32_t>(bytes[offset + 2]) << 8 | static_cast<uint32_t>(bytes[offset + 3]);
}

[[noreturn]] void NotA(const char* format, const std::string& path, const std::string& why) {
  throw platform::RuntimeError(platform::error::kInvalidFileFormat, "Invalid file format: " +
                                                                        path + " is not a " +
                                                                        format + " (" + why + ")");
}

[[noreturn]] void EndsWithinItsHeader(const std::string& path) {
  throw platform::RuntimeError(platform::error::kInputPastEnd,
                               "Input past end of file: " + path + " ends within its header");
}

TerrainSize CheckedTerrainSize(const std::string& path, int64_t width, int64_t height) {
  try {
    return TerrainSize{checked16(width), checked16(height)};
  } catch (const platform::RuntimeError&) {
    throw platform::RuntimeError(platform::error::kOverflow,
                                 "Overflow: " + path + " is " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels; a side is at most 32767");
  }
}

bool IsPng(const std::vector<uint8_t>& bytes) {
  constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= sizeof kSignature &&
         std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

// A PNG's width and height from its first chunk, which must be its header: bytes 16 to 23,
// big-endian.
TerrainSize ReadPngSize(const std::string& path, const std::vector<uint8_t>& bytes) {
  constexpr size_t kHeaderBytes = 24;
  if (bytes.size() < kHeaderBytes) EndsWithinItsHeader(path);
  if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
    NotA("PNG", path, "its first chunk is not its header");
  }
  return CheckedTerrainSize(path, ReadBigEndian32(bytes, 16), ReadBigEndian32(bytes, 20));
}

}  // namespace

std::string TerrainPath(const Options& settings, platform::Host& host) {
  return settings.TerrainFile.empty() ? host.ProgramFolder() + "/" + kTerrainFile
                                      : settings.TerrainFile;
}

std::string TerrainName(const Options& settings) {
  return settings.TerrainFile.empty() ? std::string(kTerrainFile) : settings.TerrainFile;
}

TerrainSize ReadTerrainSize(const std::string& path, platform::Host& host) {
  constexpr size_t kHeaderBytes = 26;
  constexpr uint32_t kInfoHeaderBytes = 40;
  constexpr uint32_t kOs2HeaderBytes = 12;
  const std::vector<uint8_t> bytes = host.ReadFileBytes(path, kHeaderBytes);
  if (IsPng(bytes)) return ReadPngSize(path, bytes);
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    NotA("Windows bitmap or a PNG", path, "it begins with neither \"BM\" nor the PNG signature");
  }
  if (bytes.size() < kHeaderBytes) EndsWithinItsHeader(path);
  const auto headerBytes = static_cast<uint32_t>(ReadInt32(bytes, 14));
  if (headerBytes == kOs2HeaderBytes) {
    NotA("Windows bitmap", path, "its header is an OS/2 header of 12 bytes");
  }
  if (headerBytes < kInfoHeaderBytes) {
    NotA("Windows bitmap", path, "its header has only " + std::to_string(headerBytes) + " bytes");
  }
  return CheckedTerrainSize(path, ReadInt32(bytes, 18), ReadInt32(bytes, 22));
}

Terrain LoadTerrainPicture(const std::string& path, platform::Host& host) {
  platform::Picture picture = host.LoadPicture(path);
  return Terrain{std::move(picture.Pixels),
                 TerrainSize{checked16(picture.Width), checked16(picture.Height)}};
}

void RequireViewSize(const TerrainSize& size, const std::string& name) {
  constexpr int32_t kViewWidth = platform::Screen::kWidth;
  constexpr int32_t kViewHeight = platform::Screen::kHeight;
  if (size.Width < kViewWidth || size.Height < kViewHeight) {
    throw platform::RuntimeError(
        platform::error::kInvalidCall,
        "The terrain " + name + " is " + std::to_string(size.Width) + " x " +
            std::to_string(size.Height) + " pixels, smaller than the " +
            std::to_string(kViewWidth) + " x " + std::to_string(kViewHeight) + " view");
  }
}

void ApplyMouseTools(const Terrain& terrain, const Controls& controls) {
  auto applyTool = [&](auto edit) {
    const float right = static_cast<float>(terrain.Size.Width - 1);
    const float bottom = static_cast<float>(terrain.Size.Height - 1);
    for (int32_t i = 0; i < kToolSize; ++i) {
      for (int32_t j = 0; j < kToolSize; ++j) {
        const float x = controls.CursorX + static_cast<float>(i);
        const float y = controls.CursorY + static_cast<float>(j);
        if (x >= 0 && x <= right && y >= 0 && y <= bottom) {
          const size_t cell = static_cast<size_t>(round32(x)) +
                              static_cast<size_t>(round32(y)) *
                                  static_cast<size_t>(terrain.Size.Width);
          edit(&terrain[4 * cell]);
        }
      }
    }
  };
  if (controls.LeftButton) {
    applyTool([](uint8_t* cell) { cell[0] = cell[1] = cell[2] = cell[3] = 0; });
  }
  if (controls.RightButton) applyTool([](uint8_t* cell) { cell[0] = 255; });
}

void FlushTerrainUpdates(GameLibrary& game) { game.ClearBufferUpdate(); }

}  // namespace skarrow
