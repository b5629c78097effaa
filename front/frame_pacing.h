// Frame pacing: owns the frame clock: the frame rate measured every 20 frames, and the sleep
// that holds the loop to the --fps limit.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace skarrow {

struct FrameClock {
  int32_t FrameRate = 0;   // frames a second over the last measurement, 0 before the first
  int32_t FrameCount = 0;  // since then
  uint32_t RateStart = 0;  // milliseconds at the last measurement
  uint32_t PaceStart = 0;  // milliseconds when the paced frames began
  int32_t PacedFrames = 0; // frames since then, fewer than a second's worth
};

// The loop's start: no rate yet, both clocks from now.
void StartClock(FrameClock& clock, platform::Host& host, int32_t framesPerSecond);
// After the world stood still: both clocks from now, keeping the last rate, so that neither the
// measurement nor the pacing counts the pause.
void ResumeClock(FrameClock& clock, platform::Host& host);
// Frames per second over the last 20 frames. When no millisecond has passed the rate keeps its
// value instead of dividing by zero.
void MeasureFrameRate(FrameClock& clock, platform::Host& host);
// With a frame-rate limit of N, frame k after the pacing began is due k / N seconds later; the
// loop sleeps until then. A frame more than one period late starts the pacing afresh instead of
// rushing the frames after it. Nothing for a limit of 0.
void PaceFrame(FrameClock& clock, platform::Host& host, int32_t framesPerSecond);

}  // namespace skarrow
