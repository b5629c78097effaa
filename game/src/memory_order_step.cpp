// The step of a large pool: its records taken in the order of memory, on the step's threads,
// with the very results of the walk in list order. Owns the memory this step needs for the
// bound pool.
//
// Within a step the particles meet only through the grid, which the craters of explosive
// particles change, and through the order of the pool's removals, the queued rectangles and
// the impact forces, which all follow the list. So the step goes in four passes.
// 1. Every thread takes chunks of slots and steps each live particle in them against the grid
//    as it was at the start of the step. A particle whose trace met nothing read only empty
//    cells, and a crater only ever empties cells, so its move is final. The response of a plain
//    particle whose trace met something is written too, and kept for the third pass with the
//    particle's state before it. An explosive particle whose trace met something is left as it
//    was. Each live slot gets a byte saying which of these happened and whether it dies.
// 2. When the step has impacts or deaths, every thread takes chunks of the order array and
//    lists, in list order, the entries that the third pass must see.
// 3. When the step has impacts, the calling thread takes those entries in list order. It moves
//    an explosive particle again through the grid as the craters so far left it, with its
//    impact, and it moves a plain particle again when a crater of this step may have dug a cell
//    its trace read. Then the entries that the second pass lists are the dead ones.
// 4. Every thread takes chunks of the dead entries and removes them from the list and onto the
//    free stack, each where removing them one by one in list order would have put them; the
//    calling thread closes up the order array over them.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include "step.h"

namespace game {

// A particle whose trace met something, as it was before its response: its position, its
// velocity with the step's acceleration, and the last free cell of its trace.
struct Hit {
  float x, y;
  float vx, vy;
  int32_t cx, cy;
};

// The first pass's count of the particles that died and of those that struck, for one chunk.
struct Tally {
  int32_t dies;
  int32_t struck;
};

// A chunk of the order array's listed entries: how many, and how many particles the chunks
// before it remove.
struct Listing {
  int32_t count;
  int32_t removedBefore;
};

namespace {

// What the first pass did with a live slot's particle; kDies comes alone or with kBounced.
enum Outcome : uint8_t {
  kSettled = 0,  // its move is final
  kDies = 1,     // its life ran out
  kBounced = 2,  // a plain particle whose trace met something: its response may be redone
  kStruck = 4,   // an explosive particle whose trace met something: left as it was
};

// Slots a thread takes at a time in the first pass (a whole number of words of live bits), and
// order-array entries in the second and the fourth: enough to make taking them cheap, few enough to
// share the work out evenly.
constexpr int32_t kSlotChunk = 2048;
constexpr int32_t kWordsPerChunk = kSlotChunk / 64;
constexpr int32_t kListChunk = 8192;
// Tiles of 16 x 16 cells.
constexpr int32_t kTileBits = 4;

// The chunks of `size` that hold `count` items, in 64 bits so that no count near the 32-bit limit
// overflows.
int32_t Chunks(int32_t count, int32_t size) {
  return static_cast<int32_t>((int64_t{count} + size - 1) / size);
}

// What the threads read in the passes and where each writes. Nothing in it changes during a
// pass but the chunk counter and the list's new ends.
struct Pass {
  WorldState* world;
  Particle* records;
  const int32_t* order;
  int32_t* freeSlots;
  uint64_t* liveBits;
  int32_t liveWords;
  int32_t liveCount;
  int32_t slotChunks;
  int32_t listChunks;
  Terrain terrain;
  Hit* hits;
  uint8_t* outcomes;
  Tally* tallies;
  int32_t* listed;
  Listing* listings;
  // The outcomes the second pass lists.
  uint8_t wanted;
  // The list's new ends, written by the thread that removes the dead entries at either end.
  uint32_t first;
  uint32_t last;
  // The chunks of this pass, and the next one to take: the only value that every thread both
  // reads and writes.
  int32_t chunks;
  std::atomic<int32_t> nextChunk;
};

// Runs Job(pass, chunk) on the step's threads until every one of the chunks is taken.
template <void (*Job)(Pass&, int32_t)>
void RunChunks(Pass& pass, int32_t chunks) {
  pass.chunks = chunks;
  pass.nextChunk.store(0, std::memory_order_relaxed);
  const auto work = [](void* context, int32_t /*worker*/) {
    Pass& pass = *static_cast<Pass*>(context);
    for (;;) {
      const int32_t chunk = pass.nextChunk.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= pass.chunks) return;
      Job(pass, chunk);
    }
  };
  const Workers& workers = pass.world->step.workers;
  const int32_t count = std::min(workers.threads, chunks);
  if (count <= 1) {
    work(&pass, 0);
  } else {
    workers.run(work, &pass, count, workers.host);
  }
}

// The first pass over one chunk of slots. The chunk's records, hits and outcomes are written
// by its thread only, and so is its tally. The grid, the live bits and the packed forces are
// only read until every thread has finished.
void StepSlots(Pass& pass, int32_t chunk) {
  // The chunk's live slots, in the order of memory.
  int32_t slots[kSlotChunk];
  int32_t live = 0;
  const int32_t firstWord = chunk * kWordsPerChunk;
  const int32_t endWord = std::min(firstWord + kWordsPerChunk, pass.liveWords);
  for (int32_t word = firstWord; word < endWord; ++word) {
    for (uint64_t bits = pass.liveBits[word]; bits != 0; bits &= bits - 1)
      slots[live++] = word * 64 + __builtin_ctzll(bits);
  }
  Particle* const records = pass.records;
  Tally tally{};
  float ax[kBlock], ay[kBlock];
  for (int32_t base = 0; base < live; base += kBlock) {
    const int32_t n = std::min(kBlock, live - base);
    Accelerations<kMemoryFetchAhead>(*pass.world, records, slots, base, n, live, ax, ay);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t slot = slots[base + i];
      Particle& p = records[slot];
      const float vx = p.VX + ax[i];
      const float vy = p.VY + ay[i];
      int32_t cx, cy;
      const Collision code = TraceStep(pass.terrain, p.X, p.Y, vx, vy, cx, cy);
      uint8_t outcome = kSettled;
      if (code != NoCollision) {
        pass.hits[slot] = Hit{p.X, p.Y, vx, vy, cx, cy};
        if (p.Explosive == 1) {
          pass.outcomes[slot] = kStruck;
          ++tally.struck;
          continue;
        }
        outcome = kBounced;
      }
      p.VX = vx;
      p.VY = vy;
      Respond(*pass.world, p, code, cx, cy);
      if (Age(p)) {
        outcome |= kDies;
        ++tally.dies;
      }
      pass.outcomes[slot] = outcome;
    }
  }
  pass.tallies[chunk] = tally;
}

// The second pass over one chunk of the order array: the entries whose outcome is wanted, in
// order, into the chunk's own part of the list.
void ListEntries(Pass& pass, int32_t chunk) {
  const int32_t begin = chunk * kListChunk;
  const int32_t end = std::min(pass.liveCount, begin + kListChunk);
  constexpr int32_t kAhead = 16;
  int32_t* const listed = pass.listed + begin;
  int32_t count = 0;
  for (int32_t index = begin; index < end; ++index) {
    if (index + kAhead < end) __builtin_prefetch(&pass.outcomes[pass.order[index + kAhead]]);
    if (pass.outcomes[pass.order[index]] & pass.wanted) listed[count++] = index;
  }
  pass.listings[chunk].count = count;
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
void MarkCrater(StepSettings& s, const Terrain& t, int32_t x, int32_t y) {
  TileRange r;
  if (!Tiles(t, int64_t{x} - 1, int64_t{y} - 1, int64_t{x} + 1, int64_t{y} + 1, r)) return;
  for (int64_t row = r.top; row <= r.bottom; ++row)
    for (int64_t column = r.left; column <= r.right; ++column)
      s.tileStamps[row * s.tileColumns + column] = s.stamp;
}

// Whether a crater of this step may have changed a cell that a trace from cell (x0, y0) ending
// at cell (x1, y1) read: those cells lie within one cell of the box of the two.
bool Dug(const StepSettings& s, const Terrain& t, int32_t x0, int32_t y0, int32_t x1,
         int32_t y1) {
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

// Puts the particle back as its hit found it and moves it through the grid as it is now.
Collision MoveAgain(WorldState& world, Particle& p, const Hit& hit, int32_t& cx, int32_t& cy) {
  const Terrain& t = world.terrain;
  p.X = hit.x;
  p.Y = hit.y;
  p.VX = hit.vx;
  p.VY = hit.vy;
  const Collision code = TraceStep(t, hit.x, hit.y, hit.vx, hit.vy, cx, cy);
  Respond(world, p, code, cx, cy);
  return code;
}

// The third pass, on the calling thread: the listed entries in list order. Leaves in each
// chunk's list only its dead entries, in order, and the final kDies in their outcomes.
void Settle(const Pass& pass) {
  WorldState& world = *pass.world;
  const Terrain& t = pass.terrain;
  bool dug = false;  // whether a crater of this step has been dug yet
  for (int32_t chunk = 0; chunk < pass.listChunks; ++chunk) {
    int32_t* const listed = pass.listed + chunk * kListChunk;
    Listing& listing = pass.listings[chunk];
    int32_t dead = 0;
    for (int32_t i = 0; i < listing.count; ++i) {
      const int32_t index = listed[i];
      const int32_t slot = pass.order[index];
      Particle& p = pass.records[slot];
      const Hit& hit = pass.hits[slot];
      uint8_t& outcome = pass.outcomes[slot];
      int32_t cx, cy;
      if (outcome & kStruck) {
        if (MoveAgain(world, p, hit, cx, cy) != NoCollision) {
          MarkCrater(world.step, t, cx, cy);
          dug = true;
        }
        outcome = Age(p) ? kDies : kSettled;
      } else if ((outcome & kBounced) && dug &&
                 Dug(world.step, t, Truncate(hit.x), Truncate(hit.y), hit.cx, hit.cy)) {
        MoveAgain(world, p, hit, cx, cy);
      }
      // Entry `dead` of the list lies at or before the one just read, not read again.
      if (outcome & kDies) listed[dead++] = index;
    }
    listing.count = dead;
  }
}

bool Dies(const Pass& pass, int32_t index) { return pass.outcomes[pass.order[index]] & kDies; }

// The fourth pass over one chunk of dead entries. Removing the particles one by one in list
// order puts the k-th of the step on the free stack at entry liveCount - 1 - k and clears its
// live bit; it leaves each removed record with its Next and with its Prev naming the last
// survivor before it, and links that survivor and the first survivor after the run of dead
// entries to each other. A thread writes the free-stack entries and live bits of its own
// chunk's dead, and for each run of dead entries that begins in its chunk the Prev of every
// record of the run (which may go on into later chunks), the Next of the survivor before the run
// and the Prev of the survivor after it: no field is written by two threads. The live bits of
// one word may belong to several chunks, so they are cleared atomically.
void RemoveDead(Pass& pass, int32_t chunk) {
  const int32_t* const dead = pass.listed + chunk * kListChunk;
  const Listing& listing = pass.listings[chunk];
  Particle* const records = pass.records;
  const int32_t* const order = pass.order;
  for (int32_t i = 0; i < listing.count; ++i) {
    const int32_t index = dead[i];
    const int32_t slot = order[index];
    pass.freeSlots[pass.liveCount - 1 - (listing.removedBefore + i)] = slot;
    std::atomic_ref<uint64_t>(pass.liveBits[LiveWord(slot)])
        .fetch_and(~LiveBit(slot), std::memory_order_relaxed);
    if (index > 0 && Dies(pass, index - 1)) continue;  // a run that an earlier entry removes
    const uint32_t before = index > 0 ? static_cast<uint32_t>(order[index - 1]) + 1 : 0;
    int32_t end = index;
    for (; end < pass.liveCount && Dies(pass, end); ++end) records[order[end]].Prev = before;
    const uint32_t after = end < pass.liveCount ? static_cast<uint32_t>(order[end]) + 1 : 0;
    if (before != 0) {
      records[before - 1].Next = after;
    } else {
      pass.first = after;
    }
    if (after != 0) {
      records[after - 1].Prev = before;
    } else {
      pass.last = before;
    }
  }
}

// Closes up the order array over the dead entries, listed in order chunk by chunk.
void CloseUp(const Pass& pass) {
  int32_t* const order = pass.world->pool.order;
  int32_t kept = 0;
  int32_t lastDead = -1;
  const auto keep = [&](int32_t from, int32_t to) {
    std::memmove(order + kept, order + from, sizeof(int32_t) * static_cast<size_t>(to - from));
    kept += to - from;
  };
  for (int32_t chunk = 0; chunk < pass.listChunks; ++chunk) {
    const int32_t* const dead = pass.listed + chunk * kListChunk;
    for (int32_t i = 0; i < pass.listings[chunk].count; ++i) {
      if (lastDead < 0) {
        kept = dead[i];
      } else {
        keep(lastDead + 1, dead[i]);
      }
      lastDead = dead[i];
    }
  }
  if (lastDead >= 0) keep(lastDead + 1, pass.liveCount);
}

// Allocates this step's memory for the bound pool and grid when it is not there yet.
bool HaveMemory(WorldState& world) {
  StepSettings& s = world.step;
  if (s.hits) return true;
  const int32_t capacity = world.pool.capacity;
  const int32_t columns = (world.terrain.width + (1 << kTileBits) - 1) >> kTileBits;
  const int32_t rows = (world.terrain.height + (1 << kTileBits) - 1) >> kTileBits;
  s.hits = new (std::nothrow) Hit[capacity];
  s.outcomes = new (std::nothrow) uint8_t[capacity];
  s.tallies = new (std::nothrow) Tally[Chunks(capacity, kSlotChunk)];
  s.listed = new (std::nothrow) int32_t[capacity - 1];
  s.listings = new (std::nothrow) Listing[Chunks(capacity - 1, kListChunk)];
  s.tileStamps = new (std::nothrow) uint32_t[std::max(int64_t{columns} * rows, int64_t{1})]();
  if (!s.hits || !s.outcomes || !s.tallies || !s.listed || !s.listings || !s.tileStamps) {
    ReleaseMemoryOrderStep(s);
    return false;
  }
  s.tileColumns = columns;
  s.tileRows = rows;
  s.stamp = 0;
  return true;
}

}  // namespace

void ReleaseMemoryOrderStep(StepSettings& s) {
  delete[] s.hits;
  delete[] s.outcomes;
  delete[] s.tallies;
  delete[] s.listed;
  delete[] s.listings;
  delete[] s.tileStamps;
  s.hits = nullptr;
  s.outcomes = nullptr;
  s.tallies = nullptr;
  s.listed = nullptr;
  s.listings = nullptr;
  s.tileStamps = nullptr;
  s.tileColumns = s.tileRows = 0;
}

bool StepInMemoryOrder(WorldState& world) {
  Pool& pool = world.pool;
  StepSettings& s = world.step;
  if (pool.liveCount < s.memoryOrderFrom || !pool.liveBits || !HaveMemory(world)) return false;
  Pass pass{
      .world = &world,
      .records = pool.records,
      .order = pool.order,
      .freeSlots = pool.freeSlots,
      .liveBits = pool.liveBits,
      .liveWords = Chunks(pool.capacity, 64),
      .liveCount = pool.liveCount,
      .slotChunks = Chunks(pool.capacity, kSlotChunk),
      .listChunks = Chunks(pool.liveCount, kListChunk),
      .terrain = world.terrain,
      .hits = s.hits,
      .outcomes = s.outcomes,
      .tallies = s.tallies,
      .listed = s.listed,
      .listings = s.listings,
      .wanted = 0,
      .first = pool.first,
      .last = pool.last,
      .chunks = 0,
      .nextChunk = {0},
  };
  RunChunks<StepSlots>(pass, pass.slotChunks);
  Tally total{};
  for (int32_t chunk = 0; chunk < pass.slotChunks; ++chunk) {
    total.dies += s.tallies[chunk].dies;
    total.struck += s.tallies[chunk].struck;
  }
  // With no impact every move is final, and with no death too the step is done.
  if (total.struck == 0 && total.dies == 0) return true;
  pass.wanted = total.struck > 0 ? kDies | kBounced | kStruck : kDies;
  RunChunks<ListEntries>(pass, pass.listChunks);
  if (total.struck > 0) {
    // A new stamp a step marks no tile as dug; when the stamps wrap, the old ones are cleared.
    if (++s.stamp == 0) {
      std::fill_n(s.tileStamps, std::max(int64_t{s.tileColumns} * s.tileRows, int64_t{1}), 0u);
      s.stamp = 1;
    }
    Settle(pass);
  }
  int32_t removed = 0;
  for (int32_t chunk = 0; chunk < pass.listChunks; ++chunk) {
    s.listings[chunk].removedBefore = removed;
    removed += s.listings[chunk].count;
  }
  if (removed == 0) return true;
  RunChunks<RemoveDead>(pass, pass.listChunks);
  CloseUp(pass);
  pool.liveCount -= removed;
  pool.first = pass.first;
  pool.last = pass.last;
  return true;
}

}  // namespace game
