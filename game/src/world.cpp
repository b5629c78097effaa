// A world's making and ending: its step settings from the configuration, and the release of
// everything it holds.
#include "step.h"
#include "world.h"

#include <sched.h>

#include <algorithm>

namespace game {
namespace {

// The configured thread count as the step uses it: 0 is every core this process may run on.
int32_t StepThreads(int32_t asked) {
  if (asked == 0) {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    asked = CPU_COUNT(&cores);
  }
  return std::clamp(asked, 1, kMaxThreads);
}

}  // namespace

World::World(const WorldConfig& config) {
  StepSettings& s = state_.step;
  s.workers = config.runTask ? Workers{StepThreads(config.threads), config.runTask,
                                       config.taskContext}
                             : Workers{StepThreads(config.threads), RunOnCrew, &crew_};
  s.avx = config.vectors == VectorWidth::kWidest && AvxUsable();
  s.memoryOrderFrom = config.memoryOrderFrom;
}

World::~World() {
  ReleasePool(state_.pool);
  ReleaseMemoryOrderStep(state_.step);
  ReleaseForces(state_.forces);
  ReleaseUpdates(state_.updates);
}

void World::RunOnCrew(void (*job)(void*, int32_t), void* context, int32_t workers, void* crew) {
  static_cast<Crew*>(crew)->Run(workers, job, context);
}

}  // namespace game
