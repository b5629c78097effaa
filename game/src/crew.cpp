// The library's own threads: a crew of workers started on demand, each sleeping until the
// next call. Owns the threads; they end when the library is unloaded or the process exits.
#include "crew.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace game {
namespace {

class Crew {
 public:
  Crew() = default;
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  ~Crew() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      ++calls_;
    }
    called_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  int32_t Run(int32_t threads, void (*job)(void*, int32_t), void* context) {
    Grow(threads - 1);
    int32_t workers;
    {
      // The call's description is shared under the mutex.
      std::lock_guard lock(mutex_);
      job_ = job;
      context_ = context;
      workers = workers_ = std::min<int32_t>(threads, static_cast<int32_t>(threads_.size()) + 1);
      // Every started thread reports back, those beyond the workers asked for without running.
      unfinished_ = static_cast<int32_t>(threads_.size());
      ++calls_;
    }
    called_.notify_all();
    job(context, 0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return unfinished_ == 0; });
    return workers;
  }

 private:
  // Starts threads until there are `count`, or until the system refuses one.
  void Grow(int32_t count) {
    while (static_cast<int32_t>(threads_.size()) < count) {
      const int32_t worker = static_cast<int32_t>(threads_.size()) + 1;
      try {
        threads_.emplace_back([this, worker, seen = Calls()] { Work(worker, seen); });
      } catch (const std::exception&) {  // no thread or no memory for one: run with fewer
        return;
      }
    }
  }

  uint64_t Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  void Work(int32_t worker, uint64_t seen) {
    for (;;) {
      void (*job)(void*, int32_t);
      void* context;
      bool asked;
      {
        std::unique_lock lock(mutex_);
        called_.wait(lock, [&] { return calls_ != seen; });
        if (stopping_) return;
        seen = calls_;
        job = job_;
        context = context_;
        asked = worker < workers_;
      }
      if (asked) job(context, worker);
      std::lock_guard lock(mutex_);
      if (--unfinished_ == 0) finished_.notify_one();
    }
  }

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

}  // namespace

int32_t RunOnThreads(int32_t threads, void (*job)(void* context, int32_t worker), void* context) {
  if (threads <= 1) {
    job(context, 0);
    return 1;
  }
  // Made at the first call, so that loading the library starts nothing.
  static Crew crew;
  return crew.Run(threads, job, context);
}

}  // namespace game
