// The program on its headless back end loads the default terrain, and on it the player falls
// from the start, lands, and walking right climbs every step to the top terrace.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "main_window.h"
#include "platform/headless/headless.h"
#include "program_folder.h"
#include "terrain/landscape.h"

namespace terrain {
namespace {

// The start's terraces as the generator lays them: the player rests with its box's bottom row
// just above the ground, five rows below its cell.
constexpr float kLandedY = 40 - 5;
constexpr float kTopTerraceY = 27 - 5;
constexpr int kTopTerraceBegin = 132;

class TerrainInProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<platform::headless::HeadlessBackend>();
    backend->SetProgramFolder(folder_.Path());
    backend->SetIdleLimit(0);
    machine_ = std::make_unique<platform::Platform>(std::move(backend));
    window_ = std::make_unique<skarrow::MainWindow>(*machine_);
    window_->StartUp();
    window_->BeginLoop();
  }

  skarrow::State& State() { return window_->Shared(); }

  // Runs frames until `done` holds, at most `limit` of them; false when it never did.
  template <typename Condition>
  bool RunUntil(int limit, Condition done) {
    for (int frame = 0; frame < limit; ++frame) {
      window_->RunFrame();
      if (done(State())) return true;
    }
    return false;
  }

  skarrow::testing::ProgramFolder folder_{skarrow::testing::BuildTerrain()};
  std::unique_ptr<platform::Platform> machine_;
  std::unique_ptr<skarrow::MainWindow> window_;
};

TEST_F(TerrainInProgram, LoadsTheTerrainIntoTheGridAsGenerated) {
  const Image landscape = GenerateLandscape();
  ASSERT_EQ(State().Terrain.Size.Width, landscape.width);
  ASSERT_EQ(State().Terrain.Size.Height, landscape.height);
  const skarrow::Terrain& grid = State().Terrain;
  ASSERT_EQ(grid.Bytes(), landscape.cells.size() * 4);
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
  ASSERT_EQ(State().Player.X, 15.0f);
  ASSERT_EQ(State().Player.Y, 10.0f);
  const bool landed = RunUntil(60, [](const skarrow::State& s) { return s.Player.Y == kLandedY; });
  ASSERT_TRUE(landed) << "the player hangs at y " << State().Player.Y;
  // Resting on the ground: it stays where it landed.
  RunUntil(10, [](const skarrow::State&) { return false; });
  EXPECT_EQ(State().Player.Y, kLandedY);
  EXPECT_EQ(State().Player.X, 15.0f);

  State().Controls.WalkRight = true;
  float highest = State().Player.Y;
  const bool onTop = RunUntil(60, [&](const skarrow::State& s) {
    highest = std::min(highest, s.Player.Y);
    return s.Player.X >= kTopTerraceBegin && s.Player.Y == kTopTerraceY;
  });
  EXPECT_TRUE(onTop) << "stopped at (" << State().Player.X << ", " << State().Player.Y
                     << "), highest y " << highest;
}

}  // namespace
}  // namespace terrain
