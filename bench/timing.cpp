// Timing a benchmark's work beside its floor, and per-item counters.
#include "timing.h"

#include <string>

namespace bench {

// Dividing each time by its own item count first lets the two counts differ: 3 s over 100 items
// against 1 s over 50 gives 0.03 / 0.02, a ratio of 1.5.
void FloorComparison::Report(benchmark::State& state, const char* item, double workItems,
                             double floorItems) const {
  SetNanosPer(state, (std::string("ns/") + item).c_str(), workSeconds_, workItems);
  SetNanosPer(state, (std::string("floor ns/") + item).c_str(), floorSeconds_, floorItems);
  const double workPerItem = workSeconds_ / workItems;
  const double floorPerItem = floorSeconds_ / floorItems;
  state.counters["ratio"] = floorPerItem > 0 ? workPerItem / floorPerItem : 0.0;
}

// With no items the counter is 0 instead of a division by zero.
void SetNanosPer(benchmark::State& state, const char* name, double seconds, double items) {
  state.counters[name] = items > 0 ? seconds * 1e9 / items : 0.0;
}

}  // namespace bench
