// The checks a soak runs after every frame, on the program's own arrays and the library's
// counts: the particle pool's lists, the force count and the terrain surface against the grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main_window.h"
#include "pool_check.h"

namespace skarrow::testing {

class FrameChecks {
 public:
  // state is the program's, after its start-up and before its first frame.
  explicit FrameChecks(State& state);

  // Checks the frame just run: a description of the first fault found, or nothing.
  std::optional<std::string> AfterFrame();

  int64_t ParticlesFired() const { return particlesFired_; }
  int64_t Craters() const { return craters_; }

 private:
  // What the last check saw of a slot.
  struct SlotSeen {
    bool Live = false;
    bool Explosive = false;
    int32_t Life = 0;
  };

  // Counts the frame's new weapon particles and the explosive ones that died in its step.
  void CountChanges();
  std::optional<std::string> CheckForces();

  State& state_;
  PoolCheck pool_;
  std::vector<SlotSeen> seen_;
  // Explosive particles that died, and those of them that cannot have died of age, in each of
  // the last steps, the newest at [0].
  static constexpr int kImpactSteps = 4;
  int32_t deaths_[kImpactSteps] = {};
  int32_t impacts_[kImpactSteps] = {};
  bool pushNextFrame_ = false;
  int64_t particlesFired_ = 0;
  int64_t craters_ = 0;
};

}  // namespace skarrow::testing
