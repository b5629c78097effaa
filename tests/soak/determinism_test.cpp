// A scripted run of 10,000 frames on the default terrain ends in the same simulation state in
// every build: a change that moves a single bit of the terrain, the pool, the forces or the
// player shows here.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "random_play.h"
#include "simulation_hash.h"

namespace skarrow::testing {
namespace {

constexpr uint64_t kPlaySeed = 20261222;
constexpr int32_t kFrames = 10000;
// The same in the Release, sanitizer and Debug builds. A change to the simulation, the program's
// frame or the play moves it on purpose; a value that differs between builds is a fault.
constexpr uint64_t kGoldenHash = 0xB24DC17D31DA883FULL;

std::string Hex(uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016" PRIX64, value);
  return text;
}

TEST(Determinism, TenThousandFramesOfScriptedPlayEndInThePinnedState) {
  Program program(DefaultTerrain());
  program.Start();
  RandomPlay play(kPlaySeed);
  for (int32_t frame = 1; frame <= kFrames; ++frame) {
    play.BeforeFrame(program);
    ASSERT_EQ(program.Frames(1), -1) << "the process ended in frame " << frame;
  }
  EXPECT_EQ(Hex(SimulationHash(program.Shared())), Hex(kGoldenHash));

  play.LetGo(program);
  play.Quit(program);
  EXPECT_EQ(program.Frames(10), 0) << "the quit key did not end the run";
}

}  // namespace
}  // namespace skarrow::testing
