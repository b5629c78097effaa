// The terrain the build puts beside the program: a valid bitmap that decodes to the generated
// landscape, the same bytes from every run, and a start and a fountain that play well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "sdl_picture.h"
#include "terrain/bitmap.h"
#include "terrain/landscape.h"

namespace terrain {
namespace {

// What the game relies on: the player's box around its start cell and the fountain's point.
constexpr int kStartX = 15;
constexpr int kStartY = 10;
constexpr int kHalfWidth = 3;
constexpr int kHalfHeight = 5;
constexpr int kFountainX = 320;
constexpr int kFountainY = 240;
// A fall from the start lands within this many rows below the box.
constexpr int kShortFall = 40;
// Fountain particles leave at 8 to 9 cells a frame under a gravity of 0.27.
constexpr int kFountainRise = 130;
constexpr int kHighestStep = 4;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t ReadLittleEndian(const std::vector<uint8_t>& bytes, size_t offset, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes.at(offset + i);
  return value;
}

bool IsSolid(const Image& image, int x, int y) { return !(image.At(x, y) == Rgb{}); }

// The terrain file as the game's platform decodes it, loaded once for all tests.
const Image& TerrainAsDecoded() {
  static const Image image = [] {
    const std::optional<Image> decoded = testing::DecodeWithSdl(ReadFile(TERRAIN_FILE));
    if (!decoded)
      throw std::runtime_error(std::string("SDL cannot decode the terrain: ") + SDL_GetError());
    return *decoded;
  }();
  return image;
}

TEST(TerrainFile, HeaderDescribesAnUncompressed24BitBottomUpBitmap) {
  const std::vector<uint8_t> bytes = ReadFile(TERRAIN_FILE);
  ASSERT_GE(bytes.size(), static_cast<size_t>(kBitmapHeaderBytes)) << TERRAIN_FILE;
  const uint32_t pixelBytes =
      static_cast<uint32_t>(BitmapRowStride(kLandscapeWidth)) * kLandscapeHeight;
  const struct {
    const char* field;
    size_t offset;
    int size;
    uint32_t expected;
  } fields[] = {
      {"signature", 0, 2, 'B' | ('M' << 8)},
      {"file size", 2, 4, static_cast<uint32_t>(bytes.size())},
      {"reserved", 6, 4, 0},
      {"pixel offset", 10, 4, kBitmapHeaderBytes},
      {"info header size", 14, 4, 40},
      {"width", 18, 4, kLandscapeWidth},
      {"height (positive: bottom-up)", 22, 4, kLandscapeHeight},
      {"planes", 26, 2, 1},
      {"bits a pixel", 28, 2, 24},
      {"compression", 30, 4, 0},
      {"pixel bytes", 34, 4, pixelBytes},
      {"palette colours", 46, 4, 0},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(ReadLittleEndian(bytes, f.offset, f.size), f.expected)
        << f.field << " at byte " << f.offset;
  }
  EXPECT_EQ(bytes.size(), kBitmapHeaderBytes + pixelBytes);
  // The view scrolls both ways only over a terrain larger than twice the screen.
  EXPECT_GE(kLandscapeWidth, 1280);
  EXPECT_GE(kLandscapeHeight, 960);
}

TEST(TerrainFile, DecodesWithSdlToTheGeneratedLandscape) {
  EXPECT_EQ(testing::FirstDifference(GenerateLandscape(), TerrainAsDecoded()), "");
}

TEST(TerrainFile, EveryRunOfTheGeneratorWritesTheSameBytes) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("terrain-runs-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::vector<std::vector<uint8_t>> runs;
  for (const char* name : {"first.bmp", "second.bmp"}) {
    const std::string path = (folder / name).string();
    const std::string command = std::string("'") + MAKE_TERRAIN + "' '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    runs.push_back(ReadFile(path));
  }
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(runs[0] == runs[1]);
  EXPECT_TRUE(runs[0] == ReadFile(TERRAIN_FILE)) << "the build's terrain is out of date";
}

TEST(Landscape, OpenCellsAreBlackAndSolidCellsNeverAre) {
  const MaterialMap materials = ShapeLandscape();
  const Image picture = PaintLandscape(materials);
  for (int y = 0; y < materials.height; ++y) {
    for (int x = 0; x < materials.width; ++x) {
      ASSERT_EQ(IsOpen(materials.At(x, y)), !IsSolid(picture, x, y))
          << "at (" << x << ", " << y << ")";
    }
  }
}

TEST(Landscape, PlayerStartsInTheOpenAShortFallAboveGround) {
  const Image& terrain = TerrainAsDecoded();
  const int boxBottom = kStartY + kHalfHeight - 1;
  for (int x = kStartX - kHalfWidth; x < kStartX + kHalfWidth; ++x) {
    for (int y = 0; y <= boxBottom; ++y) {
      ASSERT_FALSE(IsSolid(terrain, x, y))
          << "solid at (" << x << ", " << y << ") in or above the start box";
    }
    int ground = boxBottom + 1;
    while (ground < terrain.height && !IsSolid(terrain, x, ground)) ++ground;
    EXPECT_LE(ground - boxBottom, kShortFall)
        << "column " << x << " has no ground within a short fall";
  }
}

TEST(Landscape, FountainHasOpenSkyAboveIt) {
  const Image& terrain = TerrainAsDecoded();
  // The stream spreads by about a tenth of its rise to either side.
  for (int rise = 0; rise <= kFountainRise; ++rise) {
    const int spread = 2 + rise / 10;
    for (int x = kFountainX - spread; x <= kFountainX + spread; ++x) {
      ASSERT_FALSE(IsSolid(terrain, x, kFountainY - rise))
          << "solid at (" << x << ", " << kFountainY - rise << ")";
    }
  }
}

// Walking right from the start, the ground rises only in steps the player climbs, with room
// above them for the player's box, until it first drops away.
TEST(Landscape, GroundRightOfTheStartRisesInClimbableSteps) {
  const Image& terrain = TerrainAsDecoded();
  const auto GroundRow = [&](int x) {
    int y = 0;
    while (y < terrain.height && !IsSolid(terrain, x, y)) ++y;
    return y;
  };
  std::set<int> rises;
  int firstRise = -1;
  int x = kStartX + kHalfWidth;
  for (; x + 1 < terrain.width && GroundRow(x + 1) <= GroundRow(x); ++x) {
    const int rise = GroundRow(x) - GroundRow(x + 1);
    if (rise == 0) continue;
    EXPECT_LE(rise, kHighestStep) << "a wall at column " << x + 1;
    EXPECT_GE(GroundRow(x + 1), 2 * kHalfHeight) << "no room above the step at column " << x + 1;
    if (firstRise < 0) firstRise = x + 1;
    rises.insert(rise);
  }
  EXPECT_EQ(rises, (std::set<int>{1, 2, 3, 4})) << "the stretch ends at column " << x;
  EXPECT_GE(firstRise, 0);
  EXPECT_LE(firstRise - kStartX, 40) << "the first step is far from the start";
}

}  // namespace
}  // namespace terrain
