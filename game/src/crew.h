// A world's own threads: workers started at the first call that needs them, each sleeping until
// the next call, joined when the crew ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace game {

class Crew {
 public:
  // No thread yet.
  Crew() = default;
  // Wakes every thread to end and joins it.
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // Runs job(context, worker) for workers 0 to workers - 1 at once: worker 0 on the calling
  // thread, the others on the crew's threads, started as needed. Returns when every worker has
  // finished; fewer workers run when no more threads could be started (every call then takes
  // its share of the job from the job's own counter). The job's writes are seen by the caller
  // after the return, and the caller's writes before the call by every worker. One caller at a
  // time.
  void Run(int32_t workers, void (*job)(void* context, int32_t worker), void* context);

 private:
  // Starts threads until there are `count`, or until the system refuses one.
  void Grow(int32_t count);
  void Work(int32_t worker, uint64_t seen);

  // Everything below the mutex is read and written under it, except threads_, which only the
  // calling thread touches, between calls.
  std::mutex mutex_;
  std::condition_variable called_;
  std::condition_variable finished_;
  uint64_t calls_ = 0;
  int32_t unfinished_ = 0;
  bool stopping_ = false;
  void (*job_)(void*, int32_t) = nullptr;
  void* context_ = nullptr;
  int32_t workers_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace game
