// Work over the rows of a picture divided among threads in bands of consecutive rows, so that
// each thread is the first to write the memory of its own rows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pictures::detail {

// The threads a picture of this many pixels is worth: 1 for small ones, up to the cores this
// process may run on.
int32_t ThreadsFor(size_t pixels);

// Runs work(begin, end, abandon) for bands [begin, end) that together cover [0, rows), each band
// on a thread of its own (the calling thread runs the first), on `threads` threads at most.
// abandon turns true once any band has failed: work polls it between pieces and returns early.
// Returns when every band has ended; the first failure is then rethrown.
void ForEachRowBand(int32_t rows, int32_t threads,
                    const std::function<void(int32_t begin, int32_t end,
                                             const std::atomic<bool>& abandon)>& work);

}  // namespace pictures::detail
