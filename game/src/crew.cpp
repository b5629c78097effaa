// A world's own threads: a crew of workers started on demand, each sleeping until the next call.
#include "crew.h"

#include <algorithm>

namespace game {

Crew::~Crew() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ++calls_;
  }
  called_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void Crew::Run(int32_t workers, void (*job)(void*, int32_t), void* context) {
  if (workers <= 1) {
    job(context, 0);
    return;
  }
  Grow(workers - 1);
  {
    // The call's description is shared under the mutex.
    std::lock_guard lock(mutex_);
    job_ = job;
    context_ = context;
    workers_ = std::min<int32_t>(workers, static_cast<int32_t>(threads_.size()) + 1);
    // Every started thread reports back, those beyond the workers asked for without running.
    unfinished_ = static_cast<int32_t>(threads_.size());
    ++calls_;
  }
  called_.notify_all();
  job(context, 0);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return unfinished_ == 0; });
}

void Crew::Grow(int32_t count) {
  while (static_cast<int32_t>(threads_.size()) < count) {
    const int32_t worker = static_cast<int32_t>(threads_.size()) + 1;
    uint64_t seen;
    {
      std::lock_guard lock(mutex_);
      seen = calls_;
    }
    try {
      threads_.emplace_back([this, worker, seen] { Work(worker, seen); });
    } catch (const std::exception&) {  // no thread or no memory for one: run with fewer
      return;
    }
  }
}

void Crew::Work(int32_t worker, uint64_t seen) {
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

}  // namespace game
