// A benchmark's own few threads, so that a floor can use as many cores as the work it stands
// beside; and the number of cores this process may run on.
#pragma once

#include <sched.h>

#include <barrier>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

// The cores in this process's affinity mask (taskset narrows it).
inline int32_t UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

// Runs a job on `size` threads at once: the caller's and size - 1 of its own, which wait between
// jobs. The job gets its index and the crew's size.
class Crew {
 public:
  explicit Crew(int32_t size) : size_(size), start_(size), done_(size) {
    for (int32_t index = 1; index < size; ++index) {
      threads_.emplace_back([this, index] {
        for (;;) {
          start_.arrive_and_wait();
          if (stopping_) return;
          job_(index, size_);
          done_.arrive_and_wait();
        }
      });
    }
  }
  ~Crew() {
    stopping_ = true;  // read by the threads only after the barrier below
    start_.arrive_and_wait();
    for (std::thread& thread : threads_) thread.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  int32_t Size() const { return size_; }

  // The job is read by the threads between the two barriers only, so it needs no lock.
  void Run(std::function<void(int32_t, int32_t)> job) {
    job_ = std::move(job);
    start_.arrive_and_wait();
    job_(0, size_);
    done_.arrive_and_wait();
  }

 private:
  int32_t size_;
  std::barrier<> start_;
  std::barrier<> done_;
  std::function<void(int32_t, int32_t)> job_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The part [begin, end) of n items that crew member `index` of `size` takes.
struct Share {
  int64_t begin;
  int64_t end;
};
inline Share ShareOf(int64_t n, int32_t index, int32_t size) {
  return {n * index / size, n * (index + 1) / size};
}

}  // namespace bench
