// The simulation library Game: the shared records and the fifteen exported functions.
// Plain C functions over plain records and memory that the caller owns; nothing is validated.
// Every function is called from one thread at a time; none runs while another one does.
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

// Binds the caller's pool of capacity records, its free-slot array of capacity entries and the
// grid of size cells (size is copied), and empties the pool. All three must stay in place until
// the next call; before the first AddParticle the free-slot array must hold every slot index
// from 0 to capacity - 1 once, in the order the slots are to be handed out. Releases the
// library's memory for the last pool and takes its own for this one. The step's thread count
// is read here: the environment variable GAME_STEP_THREADS when it is a number from 1 to 64,
// otherwise the number of cores the process may run on.
GAME_API void InitParticleSystem(Particle* pool, int32_t capacity, int32_t* freeSlots,
                                 uint8_t* grid, float ignored, const TerrainSize* size);
// 1: pixels of four bytes (blue, green, red, spare); 2: three bytes; otherwise no pixel work.
GAME_API void InitGfxMode(int32_t mode);

// Empties both force lists, releasing every force they hold. Returns 0.
GAME_API int32_t InitForcesList(void);
// Releases the active forces; forces inserted since the last step stay pending and become the
// active list at the next step. Returns 0.
GAME_API int32_t ClearForcesList(void);
// Copies the force as pending: it acts from the next AdvancePState on. Returns a non-zero
// identifier of the stored force, or 0 when it could not be stored (the force is dropped).
GAME_API int32_t InsertForce(const Force* force);
// The number of active forces; pending ones do not count.
GAME_API int32_t ReturnForcesUsed(void);

// Appends a live particle with the template's position, velocity, Bounce, Reserved1, Drag,
// Explosive and Life, in the slot on top of the free stack. At most capacity - 1 particles
// live: beyond that, and with no pool bound, the particle is dropped silently. Never called
// while AdvancePState or RenderParticles runs.
GAME_API void AddParticle(const Particle* particle);
GAME_API int32_t ReturnParticlesUsed(void);
// Ages the forces and moves every live particle once, oldest first, removing those whose life
// runs out; -1 when the pool was empty. Impacts dig the bound grid, queue rectangles and insert
// pending forces. Requires a bound pool. The same in every bit on any number of threads.
GAME_API int32_t AdvancePState(void);

// Moves the player by one frame through the grid passed, under the active forces (point forces
// divided by 5). Every 16-bit argument below is read from its low 16 bits.
GAME_API void MovePlayer(uint8_t* grid, PlayerState* state, int32_t width);

// Copies a width x height rectangle between two pixel buffers that do not overlap, without
// clipping: both rectangles must lie inside their buffers. Pitches are counted in pixels.
GAME_API void BltMe(void* dst, const void* src, int32_t width, int32_t height, int32_t dstX,
                    int32_t dstY, int32_t dstPitch, int32_t srcX, int32_t srcY,
                    int32_t srcPitch);
// Draws every live particle whose cell lies in the view as one white pixel into dst, whose
// pixel (0, 0) shows cell (viewLeft, viewTop), dstPitch pixels a row.
GAME_API void RenderParticles(void* dst, int32_t viewWidth, int32_t viewHeight,
                              int32_t viewLeft, int32_t viewTop, int32_t dstPitch);
// Both empty the update queue, releasing its rectangles.
GAME_API void InitBufferUpdate(void);
GAME_API void ClearBufferUpdate(void);
// Copies every queued rectangle, clipped to the grid, from the bound grid into dst (a buffer of
// the grid's size) and empties the queue.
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
