// The library as the program meets it: loaded from its file at run time, every export found
// by its plain name, its state empty at load, and a scripted run that must not move a bit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fnv1a.h"
#include "game/game.h"

// Calls the library through function pointers, so both tests work on one loaded copy and share the
// state it keeps inside. The name list below is expanded three times, into the pointer fields,
// their lookups and the null checks, so a new export is added in one place. Loaded fills the
// pointers on first use. The empty-state test has to run first, because the scripted run binds a
// pool to the same copy.
#define GAME_EXPORTS(X)                                                                     \
  X(InitParticleSystem) X(InitGfxMode) X(InitForcesList) X(ClearForcesList) X(InsertForce) \
  X(ReturnForcesUsed) X(AddParticle) X(ReturnParticlesUsed) X(AdvancePState) X(MovePlayer) \
  X(BltMe) X(RenderParticles) X(InitBufferUpdate) X(ClearBufferUpdate) X(DoBufferUpdate)

namespace {

struct Game {
#define GAME_POINTER(name) decltype(&::name) name = nullptr;
  GAME_EXPORTS(GAME_POINTER)
#undef GAME_POINTER
};

// Loads the library once per process; the first test sees its state as loading left it.
const Game& Loaded() {
  static const Game game = [] {
    Game g;
    void* handle = dlopen(GAME_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // ADD_FAILURE does not end the test; the pointers stay null, and the ASSERT_NE in each test
      // stops it before a call.
      ADD_FAILURE() << dlerror();
      return g;
    }
#define GAME_BIND(name) g.name = reinterpret_cast<decltype(g.name)>(dlsym(handle, #name));
    GAME_EXPORTS(GAME_BIND)
#undef GAME_BIND
    return g;
  }();
  return game;
}

TEST(Loaded, EveryExportResolvesAndTheStateStartsEmpty) {
  const Game& g = Loaded();
#define GAME_CHECK(name) ASSERT_NE(g.name, nullptr) << #name;
  GAME_EXPORTS(GAME_CHECK)
#undef GAME_CHECK

  // Before anything is bound the pool reads as empty and nothing is queued or drawn.
  EXPECT_EQ(g.ReturnParticlesUsed(), 0);
  EXPECT_EQ(g.ReturnForcesUsed(), 0);
  EXPECT_EQ(g.AdvancePState(), -1);
  Particle p{};
  p.Life = 10;
  g.AddParticle(&p);
  EXPECT_EQ(g.ReturnParticlesUsed(), 0) << "an unbound pool has no room";
  std::vector<uint32_t> buffer(64, 0xEEEEEEEEu);
  // Both halves hold the same pattern, yet a four-byte copy would show, since it clears the spare
  // byte and leaves 0x00EEEEEE.
  g.BltMe(buffer.data(), buffer.data() + 32, 4, 4, 0, 0, 4, 0, 0, 4);
  EXPECT_EQ(buffer[0], 0xEEEEEEEEu) << "no pixel mode at load";
  // With a mode set, it is the unbound pool and the empty queue that keep the next two calls from
  // writing.
  g.InitGfxMode(1);
  g.RenderParticles(buffer.data(), 8, 8, 0, 0, 8);
  g.DoBufferUpdate(buffer.data());
  EXPECT_EQ(buffer, std::vector<uint32_t>(64, 0xEEEEEEEEu));
}

// A small deterministic generator for the script.
struct Script {
  uint32_t state = 12345u;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
  // The top 24 bits fit a float exactly, so the result runs from 0 to 16777215 / 16777216 and
  // never reaches 1.
  float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
};

TEST(Loaded, ScriptedRunIsBitForBitStable) {
  const Game& g = Loaded();
  ASSERT_NE(g.AdvancePState, nullptr);
  constexpr int32_t kWidth = 160, kHeight = 96, kCapacity = 600, kViewWidth = 80, kViewHeight = 60;
  std::vector<uint32_t> grid(kWidth * kHeight, 0);
  for (int32_t x = 0; x < kWidth; ++x) {
    // The surface lies between rows 62 and 80, so every column has ground; at x = 45 it is 70 + 4
    // - 8 = 66.
    const int32_t ground = 70 + (x * 37 % 11) - (x / 20) % 3 * 4;
    for (int32_t y = ground; y < kHeight; ++y) {
      grid[y * kWidth + x] = 0x00406080u + static_cast<uint32_t>(x);
    }
  }
  for (int32_t y = 30; y < 40; ++y)
    for (int32_t x = 60; x < 90; ++x) grid[y * kWidth + x] = 0x000000FFu;
  std::vector<Particle> pool(kCapacity);
  std::vector<int32_t> freeSlots(kCapacity);
  for (int32_t i = 0; i < kCapacity; ++i) freeSlots[i] = i;
  std::vector<uint32_t> screen(grid);
  std::vector<uint32_t> view(kViewWidth * kViewHeight);
  const TerrainSize size{kWidth, kHeight};

  // ClearForcesList leaves pending forces alone, so InitForcesList follows to drop those as well.
  g.ClearForcesList();
  g.InitForcesList();
  g.ClearBufferUpdate();
  g.InitBufferUpdate();
  g.InitGfxMode(1);
  Force gravity{};
  gravity.Kind = ForceConstant;
  gravity.Y = 0.27f;
  gravity.Life = -1;
  g.InsertForce(&gravity);
  // The library works in these vectors from here on, so they must not be resized before the last
  // step.
  g.InitParticleSystem(pool.data(), kCapacity, freeSlots.data(),
                       reinterpret_cast<uint8_t*>(grid.data()), 0.27f, &size);

  Script script;
  PlayerState player{20.0f, 20.0f, 0, 0, 3, 5};
  for (int frame = 0; frame < 240; ++frame) {
    // Frames 0 to 2 of every 15 push particles away from the player. Inserted before the step, a
    // force of life 1 acts in that step and is gone by the next.
    if (frame % 15 < 3) {
      Force push{};
      push.Kind = ForcePoint;
      push.X = player.X;
      push.Y = player.Y;
      push.Strength = -300.0f;
      push.Life = 1;
      g.InsertForce(&push);
    }
    g.AdvancePState();
    player.VX += (frame / 40) % 2 == 0 ? 0.6f : -0.6f;
    if (frame % 50 == 10) player.VY -= 4.0f;
    g.MovePlayer(reinterpret_cast<uint8_t*>(grid.data()), &player, kWidth);
    player.VX *= 0.5f;
    for (int i = 0; i < 3; ++i) {
      Particle p{};
      p.X = 40.0f + 60.0f * script.Unit();
      p.Y = 10.0f + 20.0f * script.Unit();
      p.VX = 8.0f * script.Unit() - 4.0f;
      p.VY = 6.0f * script.Unit() - 4.0f;
      p.Bounce = 0.6f;
      p.Drag = 0.99f;
      p.Explosive = script.Next() % 3 == 0 ? 1 : 0;
      p.Life = 40 + static_cast<int32_t>(script.Next() % 200);
      g.AddParticle(&p);
    }
    g.DoBufferUpdate(screen.data());
    // The corner may be negative: a player at 20, 20 puts it at -20, -10.
    const int32_t left = static_cast<int32_t>(player.X) - kViewWidth / 2;
    const int32_t top = static_cast<int32_t>(player.Y) - kViewHeight / 2;
    // RenderParticles writes only the particles' pixels, so without this the view would keep those
    // of earlier frames.
    std::fill(view.begin(), view.end(), 0u);
    g.RenderParticles(view.data(), kViewWidth, kViewHeight, left, top, kViewWidth);
  }

  support::Fnv1a hash;
  hash.Add(grid);
  hash.Add(pool);
  hash.Add(freeSlots);
  hash.Add(screen);
  hash.Add(view);
  hash.Add(player);
  const int32_t counts[] = {g.ReturnParticlesUsed(), g.ReturnForcesUsed()};
  hash.Add(counts);
  EXPECT_GT(counts[0], 0);
  // The value depends on the order of the Add calls and of the script's draws, so changing either
  // moves it even when the library is the same.
  EXPECT_EQ(hash.Hash(), 0xb5a69eecaa50ed76ull) << std::hex << "0x" << hash.Hash();

  g.ClearForcesList();
  g.ClearBufferUpdate();
}

}  // namespace
