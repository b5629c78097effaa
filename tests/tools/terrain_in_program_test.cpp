// The program on its headless back end loads the default terrain, and on it the player falls
// from the start, lands, and walking right climbs every step to the top terrace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "main_window.h"
#include "platform/headless/headless.h"
#include "terrain/landscape.h"

namespace terrain {
namespace {

namespace fs = std::filesystem;

// The start's terraces as the generator lays them: the player rests with its box's bottom row
// just above the ground, five rows below its cell.
constexpr float kLandedY = 40 - 5;
constexpr float kTopTerraceY = 27 - 5;
constexpr int kTopTerraceBegin = 132;

// A program folder of its own: the terrain and a copy of the library, and the run's log.
class ProgramFolder {
 public:
  ProgramFolder()
      : path_(fs::temp_directory_path() / ("terrain-program-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::copy_file(TERRAIN_FILE, path_ / "black.bmp");
    fs::copy_file(GAME_LIBRARY, path_ / "libGame.so");
  }
  ~ProgramFolder() { fs::remove_all(path_); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

class TerrainInProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<platform::headless::HeadlessBackend>();
    backend->SetAppPath(folder_.path());
    backend->SetIdleLimit(0);
    machine_ = std::make_unique<platform::Platform>(std::move(backend));
    window_ = std::make_unique<skarrow::MainWindow>(*machine_);
    window_->StartUp();
    window_->BeginLoop();
  }

  skarrow::State& state() { return window_->Shared(); }

  // Runs frames until `done` holds, at most `limit` of them; false when it never did.
  template <typename Condition>
  bool runUntil(int limit, Condition done) {
    for (int frame = 0; frame < limit; ++frame) {
      window_->RunFrame();
      if (done(state())) return true;
    }
    return false;
  }

  ProgramFolder folder_;
  std::unique_ptr<platform::Platform> machine_;
  std::unique_ptr<skarrow::MainWindow> window_;
};

TEST_F(TerrainInProgram, LoadsTheTerrainIntoTheGridAsGenerated) {
  const Image landscape = generateLandscape();
  ASSERT_EQ(state().Terrain.Width, landscape.width);
  ASSERT_EQ(state().Terrain.Height, landscape.height);
  const skarrow::TerrainGrid& grid = state().TerrainBytes;
  ASSERT_EQ(grid.size(), landscape.cells.size() * 4);
  for (size_t i = 0; i < landscape.cells.size(); ++i) {
    const Rgb p = landscape.cells[i];
    const int x = static_cast<int>(i % landscape.width);
    const int y = static_cast<int>(i / landscape.width);
    ASSERT_TRUE(grid[4 * i] == p.b && grid[4 * i + 1] == p.g && grid[4 * i + 2] == p.r &&
                grid[4 * i + 3] == 0)
        << "cell (" << x << ", " << y << ")";
  }
}

TEST_F(TerrainInProgram, PlayerFallsLandsAndWalkingRightClimbsToTheTopTerrace) {
  ASSERT_EQ(state().PlayerX, 15.0f);
  ASSERT_EQ(state().PlayerY, 10.0f);
  const bool landed = runUntil(60, [](const skarrow::State& s) { return s.PlayerY == kLandedY; });
  ASSERT_TRUE(landed) << "the player hangs at y " << state().PlayerY;
  // Resting on the ground: it stays where it landed.
  runUntil(10, [](const skarrow::State&) { return false; });
  EXPECT_EQ(state().PlayerY, kLandedY);
  EXPECT_EQ(state().PlayerX, 15.0f);

  state().WalkRight = skarrow::kTrue;
  float highest = state().PlayerY;
  const bool onTop = runUntil(60, [&](const skarrow::State& s) {
    highest = std::min(highest, s.PlayerY);
    return s.PlayerX >= kTopTerraceBegin && s.PlayerY == kTopTerraceY;
  });
  EXPECT_TRUE(onTop) << "stopped at (" << state().PlayerX << ", " << state().PlayerY
                     << "), highest y " << highest;
}

}  // namespace
}  // namespace terrain
