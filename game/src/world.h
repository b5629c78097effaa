// One simulation world: the grid binding, the particle pool with its order array and live bits,
// the force lists, the update queue, the step's memory and its threads. A World owns all of it
// and releases it when it is destroyed, its threads joined; the library's fifteen exports act
// on one World of their own (exports.cpp), and tests and tools make as many as they need.
//
// The methods take the exports' names and arguments and do exactly what the exports do,
// bit for bit. Memory passed in stays the caller's: a World reads and writes it in place and
// never frees it. A World is used by one thread at a time: no method may run while another
// method of the same World runs (different Worlds are independent and may run at once). The
// step may run parts of its work on other threads, inside AdvancePState, and has finished with
// them when AdvancePState returns.
#pragma once

#include <cstdint>

#include "crew.h"
#include "game/game.h"
#include "state.h"

namespace game {

// Runs job(jobContext, worker) once for every worker from 0 to workers - 1 and returns when all
// of those calls have returned. The calls may run on any threads, at once or one after another,
// in any order: the results are the same in every bit. hostContext is WorldConfig::taskContext.
using TaskFunction = void (*)(void (*job)(void* jobContext, int32_t worker), void* jobContext,
                              int32_t workers, void* hostContext);

// The force sums' vectors: the widest the processor and the system support (AVX, 8 lanes, or
// SSE2, 4), or SSE2 alone. Either gives the same bits; only the speed differs.
enum class VectorWidth { kWidest, kSse2 };

// How a World steps. None of it changes a result bit.
struct WorldConfig {
  // The most threads the step may use, the calling one included: 1 steps on the calling thread
  // alone; 0 uses every core this process may run on when the World is made; at most kMaxThreads
  // (larger counts are cut to it, negative ones count as 1).
  int32_t threads = 1;
  // When set, the step hands its work for several threads to this function instead of the
  // World's own threads, which are then never started; taskContext is passed on to it.
  TaskFunction runTask = nullptr;
  void* taskContext = nullptr;
  VectorWidth vectors = VectorWidth::kWidest;
  // The live count from which a step takes the records in the order of memory, divided among the
  // threads; below it, the step walks the live list in order on the calling thread.
  int32_t memoryOrderFrom = 8192;
};

inline constexpr int32_t kMaxThreads = 64;

class World {
 public:
  // An empty world, as the library is at load: nothing bound, no pixel mode, no forces, nothing
  // queued. Allocates nothing and starts no thread.
  explicit World(const WorldConfig& config = {});
  // Releases every force, queued rectangle and array the World holds and joins its threads; the
  // caller's memory is left as it is.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Binds the caller's pool of capacity records, its free-slot array of capacity entries and the
  // grid of size.Width x size.Height cells (the size is copied; a negative side counts as 0), and
  // empties the pool. The three arrays stay the caller's and must stay in place, at least as
  // large as bound, until the next binding or the World's end; the records and the free-slot
  // array are neither read nor written here. Before the first AddParticle the free-slot array
  // must hold every slot index from 0 to capacity - 1 once, in the order the slots are to be
  // handed out. Releases the World's memory for the last pool and takes its own for this one:
  // an order array and live bits (capacity - 1 entries and a bit a slot) now, the step's memory
  // at the first large step. When either cannot be had the step takes a slower way to the same
  // results, silently.
  void InitParticleSystem(Particle* pool, int32_t capacity, int32_t* freeSlots, uint8_t* grid,
                          const TerrainSize& size);
  // Selects the pixel format of BltMe, RenderParticles and DoBufferUpdate: GfxMode4Bytes,
  // GfxMode3Bytes, or any other value for none (those then write nothing).
  void InitGfxMode(int32_t mode);

  // Releases every force of both lists. Returns 0.
  int32_t InitForcesList();
  // Releases the active forces; the pending ones stay and become the active list at the next
  // step. Returns 0.
  int32_t ClearForcesList();
  // Copies the force as pending (the two bytes at offset 34 excepted): it acts from the next
  // AdvancePState on. Returns its identifier, never 0, or 0 when no node could be had and the
  // force was dropped. Identifiers count up from 1 and wrap past 0; nothing takes them back.
  int32_t InsertForce(const Force& force);
  // The number of active forces, of any kind; pending ones do not count.
  int32_t ReturnForcesUsed() const;

  // Appends a live particle, the newest, in the slot on top of the free stack, with the
  // template's X, Y, VX, VY, Bounce, Reserved1, Drag, Explosive and Life; the slot's Reserved2
  // stays as it was. At most capacity - 1 particles live: beyond that, and with no pool bound
  // (capacity below 2), the particle is dropped silently.
  void AddParticle(const Particle& particle);
  // The number of live particles; 0 with no pool bound.
  int32_t ReturnParticlesUsed() const;
  // Ages the forces, splicing in the pending ones, then moves every live particle once, oldest
  // first, and removes those whose life runs out. Returns -1 when no particle was live at the
  // start (also with no pool bound), otherwise the live count after the step. An explosive
  // particle that hits digs a crater into the bound grid, queues its rectangle and inserts a
  // pending repelling force; the rectangle or the force is dropped, silently, when no memory can
  // be had for it (the crater is dug all the same). The same in every bit on any number of
  // threads, with any vector width.
  int32_t AdvancePState();

  // Moves the player by one frame under the active forces (point forces divided by 5), writing
  // X, Y, VX and VY of state. The probes read grid, width cells a row (the low 16 bits of width,
  // a negative value counting as 0), as many rows as the bound grid's cells fill; the climb and
  // duck test reads grid with the bound width and height. Every cell beyond those reads solid,
  // so before any binding (a 0 x 0 grid) the player stays in its cell and its velocity bounces.
  // grid must hold those cells; it is only read. The bound grid's address is not used.
  void MovePlayer(uint8_t* grid, PlayerState& state, int32_t width) const;

  // Copies a width x height rectangle from (srcX, srcY) of src to (dstX, dstY) of dst, both
  // pitches counted in pixels, in the current pixel format (4 bytes: the spare byte written 0; 3
  // bytes: copied as they are). Every argument but the addresses is read from its low 16 bits as
  // a signed value; a width or height of 0 or less copies nothing, and so does a mode without
  // pixels. No clipping: both rectangles must lie inside their buffers, which do not overlap.
  void BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX,
             int32_t dstY, int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t srcPitch) const;
  // Draws every live particle whose cell lies in the view of viewWidth x viewHeight cells from
  // (viewLeft, viewTop) as one white pixel (0x00FFFFFF in 4 bytes, 255, 255, 255 in 3), the
  // view's cell (viewLeft, viewTop) at dst's pixel (0, 0); each argument but dst is read from its
  // low 16 bits as a signed value. dst must hold viewHeight rows of dstPitch pixels in the current
  // format; with a mode without pixels nothing is written.
  void RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight, int32_t viewLeft,
                       int32_t viewTop, int32_t dstPitch) const;
  // Both release every queued rectangle.
  void InitBufferUpdate();
  void ClearBufferUpdate();
  // Copies every queued rectangle, clipped to the bound grid, from the grid into dst, newest
  // first, then releases them all. dst holds the bound grid's width x height pixels, the grid's
  // width a row, in the current format; with a mode without pixels nothing is written, and the
  // queue is emptied all the same.
  void DoBufferUpdate(void* dst);

  // The whole state, for tests that compare two worlds byte for byte. Valid until the next call
  // of a method that changes it.
  const WorldState& State() const { return state_; }

 private:
  // Runs the step's work for several threads on the World's own threads.
  static void RunOnCrew(void (*job)(void*, int32_t), void* context, int32_t workers, void* crew);

  WorldState state_{};
  Crew crew_;
};

}  // namespace game
