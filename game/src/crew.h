// The library's own threads, which the step divides its work among.
#pragma once

#include <cstdint>

namespace game {

// Runs job(context, worker) on up to `threads` threads at once: worker 0 on the calling thread,
// the others on the library's own threads, which are started at the first call that needs them
// and sleep between calls. Returns when every worker has finished; the number of workers that
// ran, fewer than asked for when no more threads could be started. The job's writes are seen by
// the caller after the return, and the caller's writes before the call by every worker.
int32_t RunOnThreads(int32_t threads, void (*job)(void* context, int32_t worker), void* context);

}  // namespace game
