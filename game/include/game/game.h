// The simulation library Game: the shared records and the fifteen exported functions.
// Plain C functions over plain records and memory that the caller owns; no argument is
// validated and nothing is reported: what a function drops or ignores is said at it.
//
// All fifteen act on the library's one state, which is empty when the library is loaded (no
// code runs then) and made at the first call. Call them from one thread at a time: none may
// run while another one does. The library's own threads (see AdvancePState) run only inside
// AdvancePState; they start at the first step that needs them and end, joined, when the
// library is unloaded or the process exits.
//
// Memory passed in stays the caller's: the library never frees it. An address passed to a call
// is used only during that call, except the three arrays bound by InitParticleSystem.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GAME_API __attribute__((visibility("default")))

// The terrain's size in cells. The grid is Width x Height cells of four bytes (blue, green,
// red, spare), row by row without gaps; a cell is solid when its low 24 bits are not all 0.
typedef struct TerrainSize {
  int16_t Width;
  int16_t Height;
} TerrainSize;

// The player's box as exchanged with MovePlayer every frame.
typedef struct PlayerState {
  float X;
  float Y;
  float VX;
  float VY;
  float HalfWidth;
  float HalfHeight;
} PlayerState;

enum { ForceConstant = 1, ForcePoint = 2 };

// A force as handed to InsertForce, which copies it. Kind 1: (X, Y) is the change of velocity
// per step. Kind 2: (X, Y) is the centre and Strength attracts (> 0) or repels (< 0).
// A negative Life never expires.
typedef struct Force {
  float X;
  float Y;
  uint32_t Reserved[6];
  int16_t Kind;
  int16_t Padding;  // not stored
  float Strength;
  int32_t Life;
} Force;

// A particle record of the caller's pool, and the template handed to AddParticle.
// Prev and Next are references into the bound pool: 0 is none, otherwise 1 + slot index.
typedef struct Particle {
  uint32_t Prev;
  uint32_t Next;
  float X;
  float Y;
  float VX;
  float VY;
  float Bounce;
  float Reserved1;
  float Drag;
  int32_t Explosive;
  uint32_t Reserved2;
  int32_t Life;
  int32_t Slot;
} Particle;

// A rectangle of terrain cells queued for copying into the terrain surface.
typedef struct UpdateRect {
  int32_t X;
  int32_t Y;
  int32_t Width;
  int32_t Height;
} UpdateRect;

// The pixel formats of InitGfxMode: four bytes a pixel (blue, green, red, spare) or three
// (blue, green, red). Any other mode does no pixel work.
enum { GfxMode4Bytes = 1, GfxMode3Bytes = 2 };

// Binds the caller's pool of capacity records, its free-slot array of capacity entries and the
// grid of size->Width x size->Height cells, and empties the pool (its records are left as they
// are). Both fields of size are copied; a negative side counts as 0. The three arrays stay in
// place, at least as large as bound, until the next call; none of them is read or written here.
// Before the first AddParticle the free-slot array must hold every slot index from 0 to
// capacity - 1 once, in the order the slots are to be handed out. ignored is not used.
// Releases the library's memory for the last pool and takes its own for this one (an array of
// capacity - 1 slots and a bit a slot now, the step's memory at its first step of 8,192 live
// particles or more); when it cannot be had, the step takes a slower way to the same results.
GAME_API void InitParticleSystem(Particle* pool, int32_t capacity, int32_t* freeSlots,
                                 uint8_t* grid, float ignored, const TerrainSize* size);
// Selects the pixel format of BltMe, RenderParticles and DoBufferUpdate: GfxMode4Bytes,
// GfxMode3Bytes, or any other value for none (those three then write nothing). 0 at load.
GAME_API void InitGfxMode(int32_t mode);

// Releases every force of both lists. Returns 0.
GAME_API int32_t InitForcesList(void);
// Releases the active forces; forces inserted since the last step stay pending and become the
// active list at the next step. Returns 0.
GAME_API int32_t ClearForcesList(void);
// Copies *force (the two bytes of Padding excepted) as pending: it acts from the next
// AdvancePState on, and in the MovePlayer calls after that step. Returns a non-zero identifier
// of the stored force (they count up from 1, skip 0 when they wrap, and nothing takes them
// back), or 0 when no memory could be had and the force was dropped. A Kind other than
// ForceConstant or ForcePoint is stored, counted and aged, and adds nothing to the sums.
GAME_API int32_t InsertForce(const Force* force);
// The number of active forces; pending ones do not count.
GAME_API int32_t ReturnForcesUsed(void);

// Appends a live particle, the newest, in the slot on top of the free stack, with the
// template's X, Y, VX, VY, Bounce, Reserved1, Drag, Explosive and Life; the slot's Reserved2
// stays as it was, and Prev, Next and Slot are the library's. At most capacity - 1 particles
// live: beyond that, and with no pool bound (capacity below 2), the particle is dropped silently.
GAME_API void AddParticle(const Particle* particle);
// The number of live particles: 0 at load and after every InitParticleSystem.
GAME_API int32_t ReturnParticlesUsed(void);
// Ages the active forces (those whose Life reaches 0 are released) and makes the pending ones
// active, then moves every live particle once, oldest first, through the bound grid, and removes
// those whose life runs out. Returns -1 when no particle was live at the start (so also with no
// pool bound, when only the forces age), otherwise the live count after the step. An explosive
// particle (Explosive 1) that hits digs a 3 x 3 crater into the bound grid, queues its rectangle
// for DoBufferUpdate and inserts a pending repelling force; when no memory can be had for the
// rectangle or the force, that one is dropped silently (the crater is dug all the same).
// From 8,192 live particles the step divides its work among the library's threads, at most
// one a core this process may run on (GAME_STEP_THREADS, 1 to 64, read at the first call of
// any export, lowers the count; GAME_STEP_AVX=0 then keeps the force sums off AVX); the results
// are the same in every bit on any number of threads.
GAME_API int32_t AdvancePState(void);

// Moves the player by one frame under the active forces (point forces divided by 5): reads
// *state, writes its X, Y, VX and VY. The probes read grid with the low 16 bits of width as
// its row stride (a negative value counts as 0), over as many rows as the bound grid's cells
// fill; the test of a climb or a duck reads grid with the bound width and height. Every cell
// beyond those reads solid, so before any InitParticleSystem (a 0 x 0 grid) the player stays in
// its cell and its velocity bounces. grid must hold those cells; it is only read.
GAME_API void MovePlayer(uint8_t* grid, PlayerState* state, int32_t width);

// Copies a width x height rectangle from (srcX, srcY) of src to (dstX, dstY) of dst in the
// current pixel format: four bytes a pixel with the spare byte written 0, or three bytes copied
// as they are; in any other mode nothing. Pitches are counted in pixels; every argument but the
// two addresses is read from its low 16 bits as a signed value, and a width or height of 0 or
// less copies nothing. No clipping: both rectangles must lie inside their buffers, which must
// not overlap.
GAME_API void BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX,
                    int32_t dstY, int32_t dstPitch, int32_t srcX, int32_t srcY,
                    int32_t srcPitch);
// Draws every live particle whose cell lies in the view of viewWidth x viewHeight cells from
// (viewLeft, viewTop) as one white pixel of the current format (the word 0x00FFFFFF, or the
// bytes 255, 255, 255) into dst, whose pixel (0, 0) shows cell (viewLeft, viewTop), dstPitch
// pixels a row; every argument but dst is read from its low 16 bits as a signed value. dst must
// hold viewHeight rows of dstPitch pixels. In a mode without pixels nothing is written.
GAME_API void RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight,
                              int32_t viewLeft, int32_t viewTop, int32_t dstPitch);
// Both release every queued rectangle and leave the queue empty.
GAME_API void InitBufferUpdate(void);
GAME_API void ClearBufferUpdate(void);
// Copies every queued rectangle, newest first and clipped to the bound grid, from the grid into
// dst, then releases them all. dst holds the bound grid's width x height pixels in the current
// format, its width a row. In a mode without pixels nothing is written and the queue is emptied
// all the same.
GAME_API void DoBufferUpdate(void* dst);

#ifdef __cplusplus
}  // extern "C"
#define GAME_STATIC_ASSERT static_assert
#else
#include <assert.h>
#define GAME_STATIC_ASSERT _Static_assert
#endif

GAME_STATIC_ASSERT(sizeof(TerrainSize) == 4, "TerrainSize is 4 bytes");
GAME_STATIC_ASSERT(offsetof(TerrainSize, Width) == 0, "TerrainSize.Width");
GAME_STATIC_ASSERT(offsetof(TerrainSize, Height) == 2, "TerrainSize.Height");

GAME_STATIC_ASSERT(sizeof(PlayerState) == 24, "PlayerState is 24 bytes");
GAME_STATIC_ASSERT(offsetof(PlayerState, X) == 0, "PlayerState.X");
GAME_STATIC_ASSERT(offsetof(PlayerState, Y) == 4, "PlayerState.Y");
GAME_STATIC_ASSERT(offsetof(PlayerState, VX) == 8, "PlayerState.VX");
GAME_STATIC_ASSERT(offsetof(PlayerState, VY) == 12, "PlayerState.VY");
GAME_STATIC_ASSERT(offsetof(PlayerState, HalfWidth) == 16, "PlayerState.HalfWidth");
GAME_STATIC_ASSERT(offsetof(PlayerState, HalfHeight) == 20, "PlayerState.HalfHeight");

GAME_STATIC_ASSERT(sizeof(Force) == 44, "Force is 44 bytes");
GAME_STATIC_ASSERT(offsetof(Force, X) == 0, "Force.X");
GAME_STATIC_ASSERT(offsetof(Force, Y) == 4, "Force.Y");
GAME_STATIC_ASSERT(offsetof(Force, Reserved) == 8, "Force.Reserved");
GAME_STATIC_ASSERT(offsetof(Force, Kind) == 32, "Force.Kind");
GAME_STATIC_ASSERT(offsetof(Force, Padding) == 34, "Force.Padding");
GAME_STATIC_ASSERT(offsetof(Force, Strength) == 36, "Force.Strength");
GAME_STATIC_ASSERT(offsetof(Force, Life) == 40, "Force.Life");

GAME_STATIC_ASSERT(sizeof(Particle) == 52, "Particle is 13 words");
GAME_STATIC_ASSERT(offsetof(Particle, Prev) == 0, "Particle.Prev");
GAME_STATIC_ASSERT(offsetof(Particle, Next) == 4, "Particle.Next");
GAME_STATIC_ASSERT(offsetof(Particle, X) == 8, "Particle.X");
GAME_STATIC_ASSERT(offsetof(Particle, Y) == 12, "Particle.Y");
GAME_STATIC_ASSERT(offsetof(Particle, VX) == 16, "Particle.VX");
GAME_STATIC_ASSERT(offsetof(Particle, VY) == 20, "Particle.VY");
GAME_STATIC_ASSERT(offsetof(Particle, Bounce) == 24, "Particle.Bounce");
GAME_STATIC_ASSERT(offsetof(Particle, Reserved1) == 28, "Particle.Reserved1");
GAME_STATIC_ASSERT(offsetof(Particle, Drag) == 32, "Particle.Drag");
GAME_STATIC_ASSERT(offsetof(Particle, Explosive) == 36, "Particle.Explosive");
GAME_STATIC_ASSERT(offsetof(Particle, Reserved2) == 40, "Particle.Reserved2");
GAME_STATIC_ASSERT(offsetof(Particle, Life) == 44, "Particle.Life");
GAME_STATIC_ASSERT(offsetof(Particle, Slot) == 48, "Particle.Slot");

GAME_STATIC_ASSERT(sizeof(UpdateRect) == 16, "UpdateRect is 16 bytes");
GAME_STATIC_ASSERT(offsetof(UpdateRect, X) == 0, "UpdateRect.X");
GAME_STATIC_ASSERT(offsetof(UpdateRect, Y) == 4, "UpdateRect.Y");
GAME_STATIC_ASSERT(offsetof(UpdateRect, Width) == 8, "UpdateRect.Width");
GAME_STATIC_ASSERT(offsetof(UpdateRect, Height) == 12, "UpdateRect.Height");

#undef GAME_STATIC_ASSERT
