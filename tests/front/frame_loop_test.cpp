// The frame loop's steps, one frame at a time, on the real library.
#include <gtest/gtest.h>

#include "renderer.h"
#include "emitters.h"
#include "program.h"

namespace skarrow::testing {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// White where inside(x, y), black elsewhere.
std::vector<uint8_t> TerrainWhere(std::function<bool(int32_t, int32_t)> inside) {
  return MakeBitmap(640, 480,
                    [inside](int32_t x, int32_t y) { return inside(x, y) ? kWhite : 0u; });
}

class FrameLoop : public ::testing::Test {
 protected:
  explicit FrameLoop(std::vector<uint8_t> bitmap = MakeBitmap(640, 480))
      : program_(std::move(bitmap)) {}
  State& S() { return program_.Shared(); }
  void Frame() { ASSERT_EQ(program_.Frames(1), -1) << "the process ended"; }

  Program program_;
};

TEST_F(FrameLoop, FrameRateIsMeasuredEveryTwentyFrames) {
  program_.Machine().SetTimeSteps(20, 0);  // 20 ms a frame
  program_.Start();
  for (int i = 0; i < 19; ++i) Frame();
  EXPECT_EQ(S().Clock.FrameRate, 0);
  Frame();
  EXPECT_EQ(S().Clock.FrameRate, 50);
  // Twenty frames within the same millisecond keep the last rate instead of dividing by zero.
  program_.Machine().SetTimeSteps(0, 0);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(S().Clock.FrameRate, 50);
}

TEST_F(FrameLoop, WalkingAccumulatesThenIsDampedAndSetsTheFacing) {
  program_.Start();
  S().Controls.WalkRight = true;
  // In the open air MovePlayer keeps the horizontal velocity that it is handed.
  for (float seen : {2.0f, 3.0f, 3.5f, 3.75f}) {
    Frame();
    EXPECT_FLOAT_EQ(S().Player.Record.VX, seen);
    EXPECT_FLOAT_EQ(S().Player.VX, std::min(seen / 2, 2.0f));
  }
  EXPECT_EQ(S().Player.Facing, 1);

  S().Controls.WalkLeft = true;  // both held: +2 then -2, and the facing stays
  const float before = S().Player.VX;
  Frame();
  EXPECT_FLOAT_EQ(S().Player.Record.VX, before);
  EXPECT_EQ(S().Player.Facing, 1);

  S().Controls.WalkRight = false;
  Frame();
  EXPECT_EQ(S().Player.Facing, -1);
  S().Controls.WalkLeft = false;
  Frame();
  EXPECT_EQ(S().Player.Facing, -1);
}

TEST_F(FrameLoop, AJumpIsTakenOnceAndOnlyThen) {
  program_.Start();
  S().Player.Y = 200.0f;  // room to rise
  Frame();
  const float falling = S().Player.VY;
  S().Controls.JumpRequested = true;
  Frame();
  EXPECT_EQ(S().Controls.JumpRequested, false);
  EXPECT_FLOAT_EQ(S().Player.Record.VY, falling - 6.0f + 0.27f);  // MovePlayer added gravity
  const float rising = S().Player.VY;
  Frame();
  EXPECT_FLOAT_EQ(S().Player.VY, rising + 0.27f);
}

TEST_F(FrameLoop, AimIsKeptWithinNinetyDegrees) {
  struct Case {
    float start;
    bool up, down;
    float expected;
  };
  const Case cases[] = {
      {88, false, true, 90}, {-90, true, false, -90}, {10, true, true, 10}, {0, true, false, -4}};
  program_.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    S().Player.AimAngle = c.start;
    S().Controls.AimUp = c.up ? true : false;
    S().Controls.AimDown = c.down ? true : false;
    Frame();
    EXPECT_FLOAT_EQ(S().Player.AimAngle, c.expected);
  }
}

class FrameLoopOnAFloor : public FrameLoop {
 protected:
  // Solid from row 55 down: a player at y 50 rests there.
  FrameLoopOnAFloor() : FrameLoop(TerrainWhere([](int32_t, int32_t y) { return y >= 55; })) {}
};

TEST_F(FrameLoopOnAFloor, AimPointAndCameraFollowThePlayer) {
  program_.Start();
  S().Player.X = 100.0f;
  S().Player.Y = 50.0f;
  S().Player.Facing = -1;
  Frame();
  ASSERT_FLOAT_EQ(S().Player.X, 100.0f);
  ASSERT_FLOAT_EQ(S().Player.Y, 50.0f);
  EXPECT_EQ(S().Player.AimX, 65);
  EXPECT_EQ(S().Player.AimY, 50);
  EXPECT_EQ(S().Camera.X, 100 - 320);
  EXPECT_EQ(S().Camera.Y, 50 - 240);

  S().Player.AimAngle = -90;  // straight up, whatever the facing
  Frame();
  EXPECT_EQ(S().Player.AimX, 100);
  EXPECT_EQ(S().Player.AimY, 15);
}

// A terrain may be 32767 pixels wide or tall, and the aim point lies 35 pixels beyond the
// player: near the far edge it passes 32767 without ending the run. The player stands outside
// this small grid, where every cell counts as solid and holds it in place.
TEST_F(FrameLoopOnAFloor, AimPointPastTheSixteenBitRangeKeepsTheRunGoing) {
  program_.Start();
  S().Player.X = 32764.0f;
  S().Player.Y = 32764.0f;
  S().Player.AimAngle = 90;  // straight down
  Frame();
  EXPECT_EQ(S().Player.AimX, 32764);
  EXPECT_EQ(S().Player.AimY, 32764 + 35);
  S().Player.AimAngle = 0;
  Frame();
  EXPECT_EQ(S().Player.AimX, 32764 + 35);
}

class FrameLoopOnWhiteColumns : public FrameLoop {
 protected:
  // White at both side edges (x < 12 and x >= 600), away from the player's start at (15, 10).
  FrameLoopOnWhiteColumns()
      : FrameLoop(TerrainWhere([](int32_t x, int32_t) { return x < 12 || x >= 600; })) {}
};

TEST_F(FrameLoopOnWhiteColumns, DiggingClearsTheCellsInsideTheTerrainOnly) {
  program_.Start();
  S().Controls.CursorX = -5.0f;
  S().Controls.CursorY = 3.0f;
  S().Controls.LeftButton = true;
  Frame();
  for (int32_t x = 0; x < 12; ++x) {
    for (int32_t y = 0; y < 16; ++y) {
      const bool dug = x <= 4 && y >= 3 && y <= 12;
      ASSERT_EQ(Cell(S(), x, y), dug ? 0u : kWhite) << x << ", " << y;
    }
  }
  // The same frame's picture shows the hole (below the mark of the cursor beyond the view).
  EXPECT_EQ(program_.Machine().LastFrame().at(4 + 12 * 640) & 0xFFFFFF, 0u);
}

TEST_F(FrameLoopOnWhiteColumns, TheBoundsAreTestedBeforeTheCursorIsRounded) {
  struct Column {
    int32_t x;
    bool dug;
  };
  struct Case {
    float cursorX;
    float cursorY;  // a row of its own for each case
    std::vector<Column> columns;
  };
  const Case cases[] = {
      // 638.6 rounds to the last column; 639.6 lies beyond it.
      {640 - 1.4f, 100.0f, {{639, true}, {638, false}}},
      // 639.4 rounds to the last column too, but lies beyond it.
      {640 - 0.6f, 200.0f, {{639, false}, {638, false}}},
      // -0.4 rounds to column 0 but lies left of it; 0.6 to 8.6 reach columns 1 to 9.
      {-0.4f, 300.0f, {{0, false}, {1, true}, {9, true}, {10, false}}},
  };
  program_.Start();
  S().Controls.LeftButton = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursorX);
    S().Controls.CursorX = c.cursorX;
    S().Controls.CursorY = c.cursorY;
    Frame();
    const int32_t row = static_cast<int32_t>(c.cursorY);
    for (const Column& column : c.columns) {
      EXPECT_EQ(Cell(S(), column.x, row), column.dug ? 0u : kWhite) << "column " << column.x;
    }
  }
}

TEST_F(FrameLoop, BuildingSetsTheBlueChannelOnly) {
  program_.Start();
  const size_t red = 4 * (200 + 100 * 640);
  S().Terrain[red + 2] = 255;  // one red cell inside the block
  S().Controls.CursorX = 195.0f;
  S().Controls.CursorY = 95.0f;
  S().Controls.RightButton = true;
  Frame();
  EXPECT_EQ(Cell(S(), 195, 95), 0x000000FFu);   // pure blue on empty space
  EXPECT_EQ(Cell(S(), 200, 100), 0x00FF00FFu);  // magenta on red
  EXPECT_EQ(Cell(S(), 205, 95), 0u);
}

class FrameLoopOnColours : public FrameLoop {
 protected:
  // Every cell a colour of its own with a blue byte below 255, so that building changes it.
  FrameLoopOnColours()
      : FrameLoop(MakeBitmap(640, 480, [](int32_t x, int32_t y) {
          return static_cast<uint32_t>(x * 0x010300 + y * 0x000701) & 0x00FFFF7Fu;
        })) {}
};

// The picture is drawn from the grid itself: whatever changed a cell (a tool, a crater, or
// nothing of the game's) shows in the next frame, at the edges of the terrain too.
TEST_F(FrameLoopOnColours, ThePictureShowsTheGridAsItIs) {
  struct Case {
    const char* name;
    float cursorX, cursorY;
    bool dig, build, fire;
  };
  const Case cases[] = {
      {"both tools inside", 300.3f, 200.7f, true, true, false},
      {"top-left corner, half outside", -5.0f, -5.0f, true, true, false},
      {"bottom-right corner, half outside", 635.5f, 475.5f, true, true, false},
      {"wholly outside", -100.0f, 500.0f, true, true, false},
      // The player stands in solid ground, so every shot blasts a crater at once.
      {"the weapon's craters", -100.0f, -100.0f, false, false, true},
  };
  program_.Start();
  // Every cell but those under the markers (near the player's start and the cursor at (0, 0))
  // and the read-outs.
  auto shownDifferently = [&] {
    const std::vector<uint32_t>& frame = program_.Machine().LastFrame();
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        if ((x < 60 && y < 20) || (x >= 540 && y < 70)) continue;
        const uint32_t shown = frame.at(static_cast<size_t>(x + y * 640)) & 0x00FFFFFFu;
        if (shown != (Cell(S(), x, y) & 0x00FFFFFFu)) {
          return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    return std::string();
  };
  S().Emitters.FountainOn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S().Controls.CursorX = c.cursorX;
    S().Controls.CursorY = c.cursorY;
    S().Controls.LeftButton = c.dig;
    S().Controls.RightButton = c.build;
    S().Controls.Fire = c.fire;
    Frame();
    S().Controls = Controls{};
    Frame();
    EXPECT_EQ(shownDifferently(), "");
  }
  EXPECT_GT(S().Game.ReturnForcesUsed(), 1) << "no crater's force";
  const size_t cell = 300 + 300 * 640;
  S().Terrain[4 * cell + 1] = 255;  // a change of the grid that no tool made
  Frame();
  EXPECT_EQ(program_.Machine().LastFrame().at(cell) & 0xFFFFFF, Cell(S(), 300, 300) & 0xFFFFFF);
}

TEST_F(FrameLoop, WeaponParticlesFollowTheInertSwitch) {
  program_.Start();
  program_.Machine().SetRandomSequence({0.75f});  // a burst of two every frame
  S().Controls.Fire = true;
  Frame();
  EXPECT_EQ(S().Emitters.Defs[kWeaponEmitter].Explosive, 1);
  S().Controls.InertShots = true;
  Frame();
  EXPECT_EQ(S().Emitters.Defs[kWeaponEmitter].Explosive, 0);
  // Two frames of two shots and one fountain particle each.
  EXPECT_EQ(S().Game.ReturnParticlesUsed(), 6);
}

// The particles of the pool that carry the given life; the pool starts zeroed and nothing dies
// in these tests.
std::vector<Particle> ParticlesWithLife(const State& s, int32_t life) {
  std::vector<Particle> found;
  for (const Particle& p : s.Emitters.Pool) {
    if (p.Life == life) found.push_back(p);
  }
  return found;
}

TEST_F(FrameLoop, ThePushRepelsFromWhereThePlayerStoodAtTheStartOfTheFrame) {
  program_.Start();
  S().Player.X = 100.0f;
  S().Player.Y = 50.0f;
  // Two resting particles 10 pixels either side of the player.
  for (float x : {90.0f, 110.0f}) {
    Particle p{};
    p.X = x;
    p.Y = 50.0f;
    p.Drag = 1.0f;
    p.Life = 100;
    S().Game.AddParticle(&p);
  }
  // The player jumps and walks in the same frame, so it moves away from where it stood.
  S().Controls.Push = true;
  S().Controls.JumpRequested = true;
  S().Controls.WalkRight = true;
  Frame();
  ASSERT_NE(S().Player.X, 100.0f);
  ASSERT_NE(S().Player.Y, 50.0f);
  EXPECT_EQ(S().Game.ReturnForcesUsed(), 2);  // gravity and the push

  // Strength -300 at 10 pixels: 3 pixels a step straight away from (100, 50), plus gravity.
  const std::vector<Particle> pushed = ParticlesWithLife(S(), 99);
  ASSERT_EQ(pushed.size(), 2u);
  for (const Particle& p : pushed) {
    SCOPED_TRACE(p.X);
    EXPECT_FLOAT_EQ(p.VX, p.X < 100.0f ? -3.0f : 3.0f);
    EXPECT_FLOAT_EQ(p.VY, 0.27f);
  }

  // The push lives one step: without Space it is gone after the next.
  S().Controls.Push = false;
  Frame();
  EXPECT_EQ(S().Game.ReturnForcesUsed(), 1);
}

TEST_F(FrameLoop, TheWeaponFiresWithTheMovedPlayersVelocityBeforeItIsDamped) {
  program_.Start();
  S().Player.X = 100.0f;
  S().Player.Y = 50.0f;
  // One particle straight along the aim at 7 pixels a step.
  program_.Machine().SetRandomSequence({0.5f});
  S().Controls.WalkRight = true;
  S().Controls.Fire = true;
  Frame();
  // Walking gave 2.0, MovePlayer kept it and added gravity; only then was it halved.
  ASSERT_FLOAT_EQ(S().Player.VX, 1.0f);
  ASSERT_FLOAT_EQ(S().Player.VY, 0.27f);
  const std::vector<Particle> shots = ParticlesWithLife(S(), 400);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FLOAT_EQ(shots[0].VX, 7.0f + 2.0f);
  EXPECT_FLOAT_EQ(shots[0].VY, 0.27f);
}

}  // namespace
}  // namespace skarrow::testing

namespace skarrow::testing {
namespace {

// Frames of about 3 ms of the headless clock (two pumps and a flip) under each limit. The clock
// moves only when the program pumps, flips or sleeps, so the rates are exact, and a loop that
// waited by spinning would never see its deadline come.
TEST(FramePacing, HoldsTheLoopToTheFrameLimitBySleeping) {
  struct Case {
    int32_t limit;
    double framesPerSecond;  // on the clock, over ten seconds or the equivalent frames
    bool sleeps;
  };
  const double uncapped = 1000.0 / 3;
  const Case cases[] = {
      {0, uncapped, false}, {30, 30, true}, {60, 60, true}, {144, 144, true},
      // A limit the machine cannot reach leaves the loop as fast as it is.
      {1000, uncapped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    Program program(MakeBitmap(640, 480), Options{.FramesPerSecond = c.limit});
    program.Machine().SetIdleLimit(0);
    program.Start();
    const int32_t frames = static_cast<int32_t>(c.framesPerSecond * 10);
    const uint32_t start = program.Now();
    ASSERT_EQ(program.Frames(frames), -1);
    const double rate = frames * 1000.0 / (program.Now() - start);
    EXPECT_NEAR(rate, c.framesPerSecond, c.framesPerSecond * 0.005);
    EXPECT_NEAR(program.Shared().Clock.FrameRate, c.framesPerSecond, 1.0);
    EXPECT_EQ(program.Machine().SleptMs() > 0, c.sleeps) << program.Machine().SleptMs();
  }
}

TEST(FramePacing, AStallIsNotMadeUpByRushingTheFramesAfterIt) {
  Program program(MakeBitmap(640, 480), Options{.FramesPerSecond = 50});
  program.Start();
  ASSERT_EQ(program.Frames(25), -1);
  program.Machine().AdvanceTime(700);  // a frame that took far too long
  ASSERT_EQ(program.Frames(1), -1);
  const uint32_t start = program.Now();
  ASSERT_EQ(program.Frames(50), -1);
  EXPECT_NEAR(program.Now() - start, 1000, 25);
}

}  // namespace
}  // namespace skarrow::testing
