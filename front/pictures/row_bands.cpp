// Bands of rows on threads of their own, started for one picture and joined before it is used.
#include "pictures/row_bands.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pictures::detail {

namespace {

// Below this many pixels a band costs more to start than it saves.
constexpr size_t kPixelsPerThread = size_t{1} << 20;
// Past this many, more threads only queue for the memory and the page faults.
constexpr int32_t kMaxThreads = 8;

int32_t UsableCores() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int32_t ThreadsFor(size_t pixels) {
  const size_t worth = std::max<size_t>(1, pixels / kPixelsPerThread);
  return static_cast<int32_t>(std::min<size_t>(worth, std::min(kMaxThreads, UsableCores())));
}

void ForEachRowBand(int32_t rows, int32_t threads,
                    const std::function<void(int32_t, int32_t, const std::atomic<bool>&)>& work) {
  const int32_t bands = std::clamp(threads, 1, std::max(1, rows));
  // Written by whichever band fails first, read after every band has been joined.
  std::mutex failureLock;
  std::exception_ptr failure;
  std::atomic<bool> abandon = false;
  auto runBand = [&](int32_t band) {
    const auto begin = static_cast<int32_t>(int64_t{rows} * band / bands);
    const auto end = static_cast<int32_t>(int64_t{rows} * (band + 1) / bands);
    try {
      work(begin, end, abandon);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      abandon = true;
    }
  };
  {
    std::vector<std::jthread> others;
    others.reserve(static_cast<size_t>(bands - 1));
    try {
      for (int32_t band = 1; band < bands; ++band) others.emplace_back(runBand, band);
    } catch (const std::system_error&) {
      // No more threads to be had: the bands started so far and this thread do the rest.
      for (int32_t band = static_cast<int32_t>(others.size()) + 1; band < bands; ++band) {
        runBand(band);
      }
    }
    runBand(0);
  }  // joins the others
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pictures::detail
