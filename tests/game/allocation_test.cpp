// Failed allocations drop the force or the update rectangle and change nothing else, and every
// node the library allocates is released again. The library's non-throwing allocation resolves
// to the one defined here, which can be made to fail and keeps count of the nodes it handed out.
// Its arrays come from the non-throwing array allocation defined here, which can be made to fail
// on its own.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "game_test.h"

namespace {
bool failAllocations = false;
bool failArrays = false;
// The library's nodes that are still allocated; a plain array, since the count must not allocate.
std::array<void*, 64> liveNodes{};

void Forget(void* p) {
  const auto found = std::find(liveNodes.begin(), liveNodes.end(), p);
  if (p && found != liveNodes.end()) *found = nullptr;
}
size_t LiveNodeCount() {
  return static_cast<size_t>(
      std::count_if(liveNodes.begin(), liveNodes.end(), [](void* p) { return p != nullptr; }));
}
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failAllocations) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  const auto slot = std::find(liveNodes.begin(), liveNodes.end(), nullptr);
  if (p && slot != liveNodes.end()) *slot = p;
  return p;
}
void operator delete(void* p) noexcept {
  Forget(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Forget(p);
  std::free(p);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (failArrays) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

namespace game_test {
namespace {

class Allocation : public testing::Test {
 protected:
  void TearDown() override {
    failAllocations = false;
    failArrays = false;
  }
};

TEST_F(Allocation, FailedInsertDropsTheForce) {
  game::World world;
  const Force f = MakeForce(ForceConstant, 1, 0);
  world.InsertForce(f);
  failAllocations = true;
  EXPECT_EQ(world.InsertForce(f), 0);
  failAllocations = false;
  world.AdvancePState();
  EXPECT_EQ(world.ReturnForcesUsed(), 1);
}

TEST_F(Allocation, ImpactWithoutMemoryStillDigsButQueuesNothing) {
  TestWorld world(16, 16);
  world.Fill(0, 0, 16, 16, kRock);
  world.Bind();
  failAllocations = true;
  DropBomb(world, 5, 5);
  failAllocations = false;
  EXPECT_EQ(world.ReturnParticlesUsed(), 0);
  EXPECT_EQ(world.At(6, 6), 0u) << "the crater is dug";
  std::vector<uint32_t> screen(16 * 16, 0xEEEEEEEEu);
  world.DoBufferUpdate(screen.data());
  EXPECT_EQ(screen, std::vector<uint32_t>(16 * 16, 0xEEEEEEEEu)) << "nothing was queued";
  world.AdvancePState();
  EXPECT_EQ(world.ReturnForcesUsed(), 0) << "no repelling force";
}

// Starting the lists again releases what they still hold: active and pending forces, and
// queued rectangles, instead of leaking them.
TEST_F(Allocation, StartingTheListsAgainReleasesTheirNodes) {
  TestWorld world(16, 16);
  world.Fill(0, 0, 16, 16, kRock);
  world.Bind();
  const Force f = MakeForce(ForceConstant, 1, 0);
  world.InsertForce(f);
  world.AdvancePState();
  world.InsertForce(f);
  DropBomb(world, 5, 5);  // queues a rectangle and a pending impact force
  ASSERT_EQ(LiveNodeCount(), 4u);

  world.InitForcesList();
  world.InitBufferUpdate();
  EXPECT_EQ(LiveNodeCount(), 0u);
  world.AdvancePState();
  EXPECT_EQ(world.ReturnForcesUsed(), 0) << "no force survives, pending or active";
}

// A small world of rock with pockets, bombs and bouncing particles, stepped 60 times; the pool,
// the free slots and the grid as they end. A large pool gets 10,000 plain particles before the
// first step, which all live on, more than the 8,192 from which the step takes the records in
// the order of memory. From the first step on, every array allocation fails when
// failFromFirstStep is set.
std::vector<uint32_t> RunPocketedWorld(bool large = false, bool failFromFirstStep = false) {
  TestWorld world(64, 48, large ? 12000 : 400);
  world.Fill(0, 0, 64, 48, kRock);
  for (int32_t i = 0; i < 12; ++i) world.Fill(4 * i, 3 * i, 4 * i + 14, 3 * i + 9, 0);
  world.Bind();
  const Force gravity = MakeForce(ForceConstant, 0, 0.27f);
  world.InsertForce(gravity);
  if (failFromFirstStep) failArrays = true;
  for (int32_t step = 0; step < 60; ++step) {
    for (int32_t i = 0; i < (large && step == 0 ? 10000 : 8); ++i) {
      const int32_t k = i % 8;
      const Particle p = MakeParticle(
          static_cast<float>(6 + 4 * k + step % 5), static_cast<float>(4 + 2 * k), 2.5f - k,
          -1.5f + 0.5f * k, 0.75f, 0.99f, large ? 0 : k % 3, (large ? 100 : 5) + (step + i) % 30);
      world.AddParticle(p);
    }
    world.AdvancePState();
    world.ClearBufferUpdate();
  }
  std::vector<uint32_t> state(world.Cells);
  const auto* records = reinterpret_cast<const uint32_t*>(world.Records.data());
  state.insert(state.end(), records, records + world.Records.size() * 13);
  state.insert(state.end(), world.FreeSlots.begin(), world.FreeSlots.end());
  return state;
}

// Without its own arrays (the order of the live slots, the packed forces) the step follows the
// links and walks the force list, with the same results.
TEST_F(Allocation, WithoutItsArraysTheStepEndsTheSame) {
  const std::vector<uint32_t> withArrays = RunPocketedWorld();
  failArrays = true;
  EXPECT_EQ(RunPocketedWorld(), withArrays);
}

// A large pool whose step cannot have the memory to take the records in the order of memory
// walks them in list order, with the same results.
TEST_F(Allocation, ALargePoolWithoutMemoryForItsStepEndsTheSame) {
  const std::vector<uint32_t> withMemory = RunPocketedWorld(true);
  EXPECT_EQ(RunPocketedWorld(true, true), withMemory);
}

}  // namespace
}  // namespace game_test
