// What the frame loop tells a replay: start-up is done, and each frame's steps are.
#pragma once

#include <cstdint>
#include <string>

#include "replay/world_hash.h"

namespace skarrow::replay {

class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // After the last start-up step: the terrain is loaded and the library bound.
  virtual void Started(const WorldView& world) = 0;
  // After every frame's steps and pacing, before its closing pump.
  virtual void FrameDone(const WorldView& world) = 0;
  // After the run's shutdown, with its exit status: returns the status the process ends with.
  virtual int32_t Ended(int32_t status) = 0;
  // The replay file this run leaves, for the line that reports its error; empty for none.
  virtual std::string KeptReplay() const { return {}; }
};

}  // namespace skarrow::replay
