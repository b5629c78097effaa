// Failed allocations drop the force or the update rectangle and change nothing else, and every
// node the library allocates is released again. The library's non-throwing allocation resolves
// to the one defined here, which can be made to fail and keeps count of the nodes it handed out.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "game_test.h"

namespace {
bool failAllocations = false;
// The library's nodes that are still allocated; a plain array, since the count must not allocate.
std::array<void*, 64> liveNodes{};

void Forget(void* p) {
  const auto found = std::find(liveNodes.begin(), liveNodes.end(), p);
  if (p && found != liveNodes.end()) *found = nullptr;
}
size_t LiveNodeCount() {
  return static_cast<size_t>(std::count_if(liveNodes.begin(), liveNodes.end(),
                                           [](void* p) { return p != nullptr; }));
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
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

namespace game_test {
namespace {

class Allocation : public GameTest {
 protected:
  void TearDown() override {
    failAllocations = false;
    GameTest::TearDown();
  }
};

TEST_F(Allocation, FailedInsertDropsTheForce) {
  const Force f = MakeForce(ForceConstant, 1, 0);
  InsertForce(&f);
  failAllocations = true;
  EXPECT_EQ(InsertForce(&f), 0);
  failAllocations = false;
  AdvancePState();
  EXPECT_EQ(ReturnForcesUsed(), 1);
}

TEST_F(Allocation, ImpactWithoutMemoryStillDigsButQueuesNothing) {
  World world(16, 16);
  world.Fill(0, 0, 16, 16, kRock);
  world.Bind();
  failAllocations = true;
  DropBomb(world, 5, 5);
  failAllocations = false;
  EXPECT_EQ(ReturnParticlesUsed(), 0);
  EXPECT_EQ(world.At(6, 6), 0u) << "the crater is dug";
  std::vector<uint32_t> screen(16 * 16, 0xEEEEEEEEu);
  DoBufferUpdate(screen.data());
  EXPECT_EQ(screen, std::vector<uint32_t>(16 * 16, 0xEEEEEEEEu)) << "nothing was queued";
  AdvancePState();
  EXPECT_EQ(ReturnForcesUsed(), 0) << "no repelling force";
}

// Starting the lists again releases what they still hold: active and pending forces, and
// queued rectangles, instead of leaking them.
TEST_F(Allocation, StartingTheListsAgainReleasesTheirNodes) {
  World world(16, 16);
  world.Fill(0, 0, 16, 16, kRock);
  world.Bind();
  const Force f = MakeForce(ForceConstant, 1, 0);
  InsertForce(&f);
  AdvancePState();
  InsertForce(&f);
  DropBomb(world, 5, 5);  // queues a rectangle and a pending impact force
  ASSERT_EQ(LiveNodeCount(), 4u);

  InitForcesList();
  InitBufferUpdate();
  EXPECT_EQ(LiveNodeCount(), 0u);
  AdvancePState();
  EXPECT_EQ(ReturnForcesUsed(), 0) << "no force survives, pending or active";
}

}  // namespace
}  // namespace game_test
