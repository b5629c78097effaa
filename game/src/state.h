// A world's state as plain data and the internal operations its modules share.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "game/game.h"

namespace game {

// A grid of width x height cells, cell (x, y) the 32-bit word at index x + y * width; the size
// is never negative. The grid bound by InitParticleSystem is one (0 x 0 until it is bound);
// MovePlayer reads the grid it is passed through another.
struct Terrain {
  uint8_t* cells;
  int32_t width;
  int32_t height;
};

// The particle pool over the caller's arrays. first and last are references like the
// records' Prev and Next (0 for none, else 1 + slot), so the zero state at load is an
// empty pool. The world keeps two arrays of its own beside them: order, of capacity - 1
// entries, holds the live slots in list order (entries 0 to liveCount - 1), so that a walk in
// list order reads the slots it visits from consecutive memory; liveBits holds a bit for each
// slot, set while the slot is live (bit s % 64 of word s / 64), so that a walk can take the
// records in the order of memory. Both are null when they could not be had, and the step then
// follows the links.
struct Pool {
  Particle* records;
  int32_t capacity;
  int32_t* freeSlots;
  int32_t liveCount;
  uint32_t first;
  uint32_t last;
  int32_t* order;
  uint64_t* liveBits;
};

// A force as a world keeps it, in a node of its own.
struct ForceNode {
  float x;
  float y;
  uint32_t reserved[6];
  int16_t kind;
  float strength;
  int32_t life;
  ForceNode* next;
};

// An active force that adds to the sums, laid out for the step: kind ForceConstant adds (x, y),
// ForcePoint pulls towards (x, y) with strength.
struct PackedForce {
  float x;
  float y;
  float strength;
  int32_t kind;
};

struct Acceleration {
  float x;
  float y;
};

// The active and pending force lists. packed holds the active forces of kinds 1 and 2 in list
// order, rebuilt once a step; packedValid is false when its memory could not be had, and the
// sums then walk the list. uniform, set once a step too, says that no active force is a point
// force: the sum is then field at every point, the very bits that the sums give.
struct ForceLists {
  ForceNode* active;
  ForceNode* pending;
  ForceNode* pendingTail;
  uint32_t lastId;
  PackedForce* packed;
  int32_t packedCount;
  int32_t packedCapacity;
  bool packedValid;
  bool uniform;
  Acceleration field;
};

struct UpdateNode {
  UpdateRect rect;
  UpdateNode* next;
};

struct Hit;
struct Tally;
struct Listing;

// Runs job(context, worker) for workers 0 to workers - 1 and returns when all have returned:
// the world's own threads, or the host's task function (see WorldConfig).
struct Workers {
  int32_t threads;  // the most workers a step asks for, at least 1
  void (*run)(void (*job)(void* context, int32_t worker), void* context, int32_t workers,
              void* host);
  void* host;
};

// How the step runs and the memory of the step in the order of memory for the bound pool,
// allocated at its first use: a hit and an outcome for each slot, a tally for each chunk of
// slots, a list of order-array entries with a listing for each chunk of the order array, and a
// stamp for each tile of the grid marking the tiles that craters of the step dug into.
struct StepSettings {
  Workers workers;
  bool avx;
  int32_t memoryOrderFrom;  // the live count from which the step takes the order of memory
  Hit* hits;
  uint8_t* outcomes;
  Tally* tallies;
  int32_t* listed;
  Listing* listings;
  uint32_t* tileStamps;
  int32_t tileColumns;
  int32_t tileRows;
  uint32_t stamp;
};

// One world's whole state, plain data that is all zero before the first call. Each part is
// written by one module only: terrain and gfxMode by grid.cpp, pool by pool.cpp (save that the
// step in the order of memory removes its dead itself, on many threads at once), forces by
// forces.cpp, updates by pixels.cpp, step by the step (world.cpp its settings,
// memory_order_step.cpp its memory).
struct WorldState {
  Terrain terrain;
  int32_t gfxMode;
  Pool pool;
  ForceLists forces;
  UpdateNode* updates;
  StepSettings step;
};

// Where a slot's bit lies in Pool::liveBits: its word, and the bit within the word.
inline int32_t LiveWord(int32_t slot) { return slot / 64; }
inline uint64_t LiveBit(int32_t slot) { return uint64_t{1} << (slot % 64); }

// Arguments declared 16-bit by the caller arrive as 32-bit words; only the low half counts.
inline int32_t Low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Float to integer, truncating toward zero. Values beyond the 32-bit range and NaN give
// INT32_MIN, as the processor's own conversion does, instead of undefined behaviour.
inline int32_t Truncate(float value) {
  if (value > -2147483904.0f && value < 2147483648.0f) return static_cast<int32_t>(value);
  return INT32_MIN;
}
inline int32_t Truncate(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  return INT32_MIN;
}

// The nearest integer, halves to even (the default rounding mode).
inline int32_t RoundNearest(float value) { return Truncate(std::rint(value)); }

// Whether (x, y) is a cell of the grid: one unsigned compare an axis, as the size is never
// negative, in the width of the coordinates.
template <typename Int>
inline bool InGrid(const Terrain& t, Int x, Int y) {
  using Unsigned = std::make_unsigned_t<Int>;
  return static_cast<Unsigned>(x) < static_cast<Unsigned>(t.width) &&
         static_cast<Unsigned>(y) < static_cast<Unsigned>(t.height);
}

inline uint32_t CellWord(const uint8_t* cells, int32_t stride, int64_t x, int64_t y) {
  uint32_t word;
  std::memcpy(&word, cells + 4 * (y * stride + x), sizeof word);
  return word;
}

// A cell is solid when any of its blue, green or red bytes is set; the spare byte never counts.
inline bool IsSolidWord(uint32_t word) { return (word & 0x00FFFFFFu) != 0; }

// Whether (x, y) is solid to the terrain tests: a solid cell, or any point outside the grid.
template <typename Int>
inline bool IsSolid(const Terrain& t, Int x, Int y) {
  return !InGrid(t, x, y) || IsSolidWord(CellWord(t.cells, t.width, x, y));
}

// Clears the 3 x 3 cells whose top-left cell is (left, top), skipping row 0 and every cell
// outside the grid.
void DigCrater(const Terrain& t, int32_t left, int32_t top);

// Inserts a copy of the force as pending; its identifier, or 0 when no node could be had.
int32_t InsertForce(ForceLists& forces, const Force& force);
// Ages the active forces, releasing those that expire, then makes the pending forces the
// front of the active list.
void UpdateForces(ForceLists& forces);
// Releases every force of both lists and the packed array.
void ReleaseForces(ForceLists& forces);
// The change of velocity per step at (x, y) from every active force; point forces are
// divided by divisor.
Acceleration SumForces(const ForceLists& forces, float x, float y, float divisor);
// SumForces(x[i], y[i], 1.0) for i < n into ax[i], ay[i], every bit the same, several points at
// once, with AVX when avx is set.
void SumForcesBlock(const ForceLists& forces, bool avx, const float* x, const float* y, float* ax,
                    float* ay, int32_t n);
// Whether the processor has AVX and the system saves its registers.
bool AvxUsable();

// Binds the caller's pool arrays with an empty pool, releasing the order array of the last
// binding and allocating this one's.
void BindPool(Pool& pool, Particle* records, int32_t capacity, int32_t* freeSlots);
// Releases the pool's own arrays and unbinds it.
void ReleasePool(Pool& pool);
// Releases the live particle at slot from the list and the free stack (not from the order
// array, which the step compacts); returns false when that left the pool empty.
bool RemoveParticle(Pool& pool, int32_t slot);

// Queues a rectangle of grid cells for the next DoBufferUpdate; dropped when no node can be had.
void PushUpdateRect(UpdateNode*& updates, const UpdateRect& rect);
// Releases every queued rectangle.
void ReleaseUpdates(UpdateNode*& updates);

}  // namespace game
