// The particle step on several threads, with the very results of the walk in list order.
// Owns the step's memory for threads (its events and the grid's tile stamps).
//
// Within a step the particles meet only through the grid, which the craters of earlier
// particles change, and through the order of the pool's removals, the queued rectangles and
// the impact forces. So the step goes in two passes. First every thread takes chunks of the
// order array and traces each particle against the grid as it was at the start of the step. A
// particle whose trace met nothing read only empty cells, and a crater only ever empties cells,
// so its move is final: it is written at once. Every other particle (one whose trace met
// something, or whose life ran out) becomes an event of its chunk, its record untouched. Then the
// calling thread takes the events in list order: it traces again a particle whose trace could
// have read a cell that a crater of this step dug, applies the response and the impact, and
// removes the particles whose life ran out, exactly as the walk in list order would.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "crew.h"
#include "step.h"

namespace game {

// A particle for the calling thread's pass.
struct StepEvent {
  int32_t index;   // its entry in the order array
  int32_t code;    // the trace's code against the grid of the start of the step, or kDied
  float x, y;      // its position
  float vx, vy;    // its velocity with the step's acceleration
  int32_t cx, cy;  // the trace's cell
};

namespace {

// A free move whose life ran out: only its removal is left.
constexpr int32_t kDied = -1;
// Particles a thread takes at a time: enough to make taking them cheap, few enough to share
// the work out evenly.
constexpr int32_t kChunk = 2048;
// Below this many live particles waking the threads costs more than it saves.
constexpr int32_t kLeastForThreads = 8192;
// Tiles of 16 x 16 cells.
constexpr int32_t kTileBits = 4;

// What every thread reads in the first pass. Nothing in it changes during the pass.
struct Pass {
  Particle* records;
  const int32_t* order;
  int32_t liveCount;
  int32_t chunks;
  Terrain terrain;
  StepEvent* events;
  int32_t* eventCounts;
  // The next chunk to take; the only value the threads share that changes.
  std::atomic<int32_t> nextChunk;
};

// The first pass over one chunk. A chunk's particles are slots no other chunk holds, so a
// thread writes only the records of its own chunks, and its events and their count in its
// chunk's own part of the event array. The grid, the order array and the packed forces are only
// read until every thread has finished.
void TraceChunk(Pass& pass, int32_t chunk) {
  const int32_t begin = chunk * kChunk;
  const int32_t end = std::min(pass.liveCount, begin + kChunk);
  Particle* const records = pass.records;
  const int32_t* const order = pass.order;
  StepEvent* const events = pass.events + begin;
  int32_t count = 0;
  float ax[kBlock], ay[kBlock];
  for (int32_t base = begin; base < end; base += kBlock) {
    const int32_t n = std::min(kBlock, end - base);
    Accelerations(pass.terrain, records, order, base, n, end, ax, ay);
    for (int32_t i = 0; i < n; ++i) {
      Particle& p = records[order[base + i]];
      const float vx = p.VX + ax[i];
      const float vy = p.VY + ay[i];
      int32_t cx = Truncate(p.X);
      int32_t cy = Truncate(p.Y);
      const Collision code =
          TraceMove(pass.terrain, cx, cy, RoundNearest(p.X + vx), RoundNearest(p.Y + vy));
      if (code == NoCollision) {
        p.VX = vx;
        p.VY = vy;
        MoveFreely(p);
        if (Age(p)) events[count++] = StepEvent{base + i, kDied, 0, 0, 0, 0, 0, 0};
      } else {
        events[count++] = StepEvent{base + i, code, p.X, p.Y, vx, vy, cx, cy};
      }
    }
  }
  pass.eventCounts[chunk] = count;
}

void TraceChunks(void* context, int32_t /*worker*/) {
  Pass& pass = *static_cast<Pass*>(context);
  for (;;) {
    const int32_t chunk = pass.nextChunk.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= pass.chunks) return;
    TraceChunk(pass, chunk);
  }
}

// The tiles of grid cells [x0, x1] x [y0, y1] clipped to the grid; false when nothing is left.
struct TileRange {
  int64_t left, top, right, bottom;
};
bool Tiles(const Terrain& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, TileRange& range) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, int64_t{t.width} - 1);
  y1 = std::min<int64_t>(y1, int64_t{t.height} - 1);
  if (x0 > x1 || y0 > y1) return false;
  range = {x0 >> kTileBits, y0 >> kTileBits, x1 >> kTileBits, y1 >> kTileBits};
  return true;
}

// Marks the tiles of the crater around cell (x, y) as dug in this step.
void MarkCrater(const Terrain& t, int32_t x, int32_t y) {
  StepSettings& s = library.step;
  TileRange r;
  if (!Tiles(t, int64_t{x} - 1, int64_t{y} - 1, int64_t{x} + 1, int64_t{y} + 1, r)) return;
  for (int64_t row = r.top; row <= r.bottom; ++row)
    for (int64_t column = r.left; column <= r.right; ++column)
      s.tileStamps[row * s.tileColumns + column] = s.stamp;
}

// Whether a crater of this step may have changed a cell that a trace from cell (x0, y0) ending
// at cell (x1, y1) read: those cells lie within one cell of the box of the two.
bool Dug(const Terrain& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const StepSettings& s = library.step;
  TileRange r;
  if (!Tiles(t, int64_t{std::min(x0, x1)} - 1, int64_t{std::min(y0, y1)} - 1,
             int64_t{std::max(x0, x1)} + 1, int64_t{std::max(y0, y1)} + 1, r)) {
    return false;
  }
  for (int64_t row = r.top; row <= r.bottom; ++row)
    for (int64_t column = r.left; column <= r.right; ++column)
      if (s.tileStamps[row * s.tileColumns + column] == s.stamp) return true;
  return false;
}

// The second pass, on the calling thread: the events in list order. Returns the number of
// particles removed, whose order-array entries it lists in order at the front of the events.
int32_t CommitEvents(const Pass& pass) {
  const Terrain& t = pass.terrain;
  StepEvent* const events = pass.events;
  int32_t removed = 0;
  for (int32_t chunk = 0; chunk < pass.chunks; ++chunk) {
    StepEvent* const chunkEvents = events + chunk * kChunk;
    for (int32_t i = 0; i < pass.eventCounts[chunk]; ++i) {
      const StepEvent e = chunkEvents[i];
      const int32_t slot = pass.order[e.index];
      Particle& p = pass.records[slot];
      bool dies = true;
      if (e.code != kDied) {
        Collision code = static_cast<Collision>(e.code);
        int32_t cx = e.cx, cy = e.cy;
        const int32_t x0 = Truncate(e.x), y0 = Truncate(e.y);
        if (Dug(t, x0, y0, cx, cy)) {
          cx = x0;
          cy = y0;
          code = TraceMove(t, cx, cy, RoundNearest(e.x + e.vx), RoundNearest(e.y + e.vy));
        }
        p.VX = e.vx;
        p.VY = e.vy;
        Respond(p, code, cx, cy);
        if (code != NoCollision && p.Explosive == 1) MarkCrater(t, cx, cy);
        dies = Age(p);
      }
      if (dies) {
        RemoveParticle(slot);
        // Entry `removed` lies at or before the event just read, which is not read again.
        events[removed++].index = e.index;
      }
    }
  }
  return removed;
}

// Closes up the order array over the removed entries, listed in order in the events.
void CloseUp(int32_t* order, int32_t liveCount, const StepEvent* events, int32_t removed) {
  if (removed == 0) return;
  int32_t kept = events[0].index;
  for (int32_t r = 0; r < removed; ++r) {
    const int32_t from = events[r].index + 1;
    const int32_t to = r + 1 < removed ? events[r + 1].index : liveCount;
    std::memmove(order + kept, order + from, sizeof(int32_t) * static_cast<size_t>(to - from));
    kept += to - from;
  }
}

// Allocates the step's memory for the bound pool and grid when it is not there yet.
bool HaveMemory() {
  StepSettings& s = library.step;
  if (s.events) return true;
  const Pool& pool = library.pool;
  const int32_t columns = (library.terrain.width + (1 << kTileBits) - 1) >> kTileBits;
  const int32_t rows = (library.terrain.height + (1 << kTileBits) - 1) >> kTileBits;
  const int32_t chunks = (pool.capacity - 1 + kChunk - 1) / kChunk;
  s.events = new (std::nothrow) StepEvent[pool.capacity - 1];
  s.eventCounts = new (std::nothrow) int32_t[chunks];
  s.tileStamps = new (std::nothrow) uint32_t[std::max(int64_t{columns} * rows, int64_t{1})]();
  if (!s.events || !s.eventCounts || !s.tileStamps) {
    ReleaseParallelStep();
    return false;
  }
  s.tileColumns = columns;
  s.tileRows = rows;
  s.stamp = 0;
  return true;
}

}  // namespace

void ReleaseParallelStep() {
  StepSettings& s = library.step;
  delete[] s.events;
  delete[] s.eventCounts;
  delete[] s.tileStamps;
  s.events = nullptr;
  s.eventCounts = nullptr;
  s.tileStamps = nullptr;
  s.tileColumns = s.tileRows = 0;
}

bool StepInParallel() {
  Pool& pool = library.pool;
  StepSettings& s = library.step;
  if (s.threads <= 1 || pool.liveCount < kLeastForThreads || !HaveMemory()) return false;
  // A new stamp a step marks no tile as dug; when the stamps wrap, the old ones are cleared.
  if (++s.stamp == 0) {
    std::fill_n(s.tileStamps, std::max(int64_t{s.tileColumns} * s.tileRows, int64_t{1}), 0u);
    s.stamp = 1;
  }
  Pass pass{
      .records = pool.records,
      .order = pool.order,
      .liveCount = pool.liveCount,
      .chunks = (pool.liveCount + kChunk - 1) / kChunk,
      .terrain = library.terrain,
      .events = s.events,
      .eventCounts = s.eventCounts,
      .nextChunk = {0},
  };
  RunOnThreads(std::min(s.threads, pass.chunks), TraceChunks, &pass);
  const int32_t removed = CommitEvents(pass);
  CloseUp(pool.order, pass.liveCount, s.events, removed);
  return true;
}

}  // namespace game
