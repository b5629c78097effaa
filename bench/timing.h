// Timing a benchmark's work beside its floor, and per-item counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Times the measured work and its floor side by side in every iteration of a manual-time
// benchmark, and reports both per item with their ratio.
class FloorComparison {
 public:
  using Clock = std::chrono::steady_clock;

  template <class Work>
  void TimeWork(benchmark::State& state, Work&& work) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    workSeconds_ += seconds;
    state.SetIterationTime(seconds);
  }

  template <class Floor>
  void TimeFloor(Floor&& floor) {
    const auto start = Clock::now();
    floor();
    floorSeconds_ += std::chrono::duration<double>(Clock::now() - start).count();
  }

  // Sets "ns/<item>", "floor ns/<item>" and "ratio"; items are counted over all iterations,
  // separately for the work and the floor when they differ.
  void Report(benchmark::State& state, const char* item, double workItems, double floorItems) const;
  void Report(benchmark::State& state, const char* item, double items) const {
    Report(state, item, items, items);
  }
  double WorkSeconds() const { return workSeconds_; }
  double FloorSeconds() const { return floorSeconds_; }

 private:
  double workSeconds_ = 0;
  double floorSeconds_ = 0;
};

// Nanoseconds per item as a plain counter, so that medians over repetitions stay per item.
void SetNanosPer(benchmark::State& state, const char* name, double seconds, double items);

}  // namespace bench
