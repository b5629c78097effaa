// Frame pacing: the millisecond clock read at the measurements and the pacing's due times.
#include "frame_pacing.h"

#include "conversions.h"

namespace skarrow {

namespace {

constexpr int32_t kFramesPerMeasurement = 20;

}  // namespace

void StartClock(FrameClock& clock, platform::Host& host, int32_t framesPerSecond) {
  clock = FrameClock{};
  clock.RateStart = host.Milliseconds();
  if (framesPerSecond != 0) clock.PaceStart = host.Milliseconds();
}

void ResumeClock(FrameClock& clock, platform::Host& host) {
  clock.FrameCount = 0;
  clock.PacedFrames = 0;
  clock.RateStart = clock.PaceStart = host.Milliseconds();
}

void MeasureFrameRate(FrameClock& clock, platform::Host& host) {
  if (++clock.FrameCount < kFramesPerMeasurement) return;
  const uint32_t now = host.Milliseconds();
  const int32_t elapsed = static_cast<int32_t>(now - clock.RateStart);
  if (elapsed != 0) clock.FrameRate = round32(20000.0 / elapsed);
  clock.RateStart = host.Milliseconds();
  clock.FrameCount = 0;
}

// Each second's worth of frames moves the start on by a second, so the count stays small and
// the clock's wrap-around does no harm.
void PaceFrame(FrameClock& clock, platform::Host& host, int32_t framesPerSecond) {
  const int32_t fps = framesPerSecond;
  if (fps == 0) return;
  const int64_t due = int64_t{++clock.PacedFrames} * 1000 / fps;
  const int64_t elapsed = static_cast<uint32_t>(host.Milliseconds() - clock.PaceStart);
  if (elapsed < due) {
    host.Sleep(static_cast<uint32_t>(due - elapsed));
  } else if (elapsed - due > 1000 / fps) {
    clock.PaceStart = host.Milliseconds();
    clock.PacedFrames = 0;
    return;
  }
  if (clock.PacedFrames == fps) {
    clock.PaceStart += 1000;
    clock.PacedFrames = 0;
  }
}

}  // namespace skarrow
