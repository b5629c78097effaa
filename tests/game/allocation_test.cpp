// Failed allocations drop the force or the update rectangle and change nothing else. The
// library's non-throwing allocation resolves to the one defined here, which can be made to fail.
#include <cstdlib>
#include <new>

#include "world.h"

namespace {
bool failAllocations = false;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failAllocations) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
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
  world.Fill(0, 0, 16, 16, Rock);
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

}  // namespace
}  // namespace game_test
