// The particle pool: list order, slot reuse, the capacity - 1 limit and removal.
#include <string>

#include "game_test.h"

namespace game_test {
namespace {

uint32_t Ref(int32_t slot) { return static_cast<uint32_t>(slot) + 1; }

// The live list read back from the records, oldest first, starting at the record with no Prev.
std::vector<int32_t> LiveSlots(const TestWorld& world, int32_t oldest) {
  std::vector<int32_t> slots;
  EXPECT_EQ(world.Records[oldest].Prev, 0u);
  for (uint32_t ref = Ref(oldest); ref != 0; ref = world.Records[ref - 1].Next)
    slots.push_back(static_cast<int32_t>(ref - 1));
  return slots;
}

TEST(Pool, AddsInOrderAndReusesTheLastFreedSlot) {
  TestWorld world(64, 64);
  world.Bind();
  const Particle shortLived = MakeParticle(10, 10, 0, 0, 1, 1, 0, 1);
  const Particle p = MakeParticle(20, 20, 0, 0);
  world.AddParticle(shortLived);
  world.AddParticle(p);
  world.AddParticle(p);
  EXPECT_EQ(world.ReturnParticlesUsed(), 3);
  EXPECT_EQ(LiveSlots(world, 0), (std::vector<int32_t>{0, 1, 2}));
  for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(world.Records[slot].Slot, slot);

  world.AdvancePState();  // slot 0 runs out of life
  EXPECT_EQ(world.ReturnParticlesUsed(), 2);
  EXPECT_EQ(world.FreeSlots[2], 0) << "the freed slot is on top of the stack";
  world.AddParticle(p);
  EXPECT_EQ(LiveSlots(world, 1), (std::vector<int32_t>{1, 2, 0}));
}

TEST(Pool, HoldsAtMostCapacityMinusOne) {
  TestWorld world(64, 64, 4);
  world.Records[3].X = 1234.0f;
  world.Bind();
  const Particle p = MakeParticle(5, 5, 0, 0);
  for (int i = 0; i < 5; ++i) world.AddParticle(p);
  EXPECT_EQ(world.ReturnParticlesUsed(), 3);
  EXPECT_EQ(world.Records[3].X, 1234.0f) << "the last free-slot entry is never handed out";
  EXPECT_EQ(LiveSlots(world, 0), (std::vector<int32_t>{0, 1, 2}));
}

// A capacity below 2 holds nothing, however far below; the arrays here have room to spare.
TEST(Pool, CapacitiesBelowTwoHoldNothing) {
  for (int32_t capacity : {INT32_MIN, -1, 0, 1, 2}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    TestWorld world(64, 64, 2);
    const TerrainSize size{64, 64};
    world.InitParticleSystem(world.Records.data(), capacity, world.FreeSlots.data(), world.Grid(),
                             size);
    const Particle p = MakeParticle(5, 5, 0, 0);
    world.AddParticle(p);
    world.AddParticle(p);
    EXPECT_EQ(world.ReturnParticlesUsed(), capacity == 2 ? 1 : 0);
  }
}

TEST(Pool, AddCopiesTheTemplateWordsOnly) {
  TestWorld world(64, 64);
  // Stale links and values in the slot, as a reused record would have.
  world.Records[0].Prev = 7;
  world.Records[0].Next = 9;
  world.Records[0].Reserved2 = 0xABCDu;
  world.Records[0].Slot = 42;
  world.Bind();
  Particle t = MakeParticle(1.5f, 2.5f, 3.5f, 4.5f, 0.25f, 0.75f, 1, 77);
  t.Prev = t.Next = 5;
  t.Reserved1 = 6.5f;
  t.Reserved2 = 0x1111u;
  t.Slot = 3;
  world.AddParticle(t);
  const Particle& p = world.Records[0];
  EXPECT_EQ(p.Prev, 0u);
  EXPECT_EQ(p.Next, 0u);
  EXPECT_EQ(p.X, 1.5f);
  EXPECT_EQ(p.Y, 2.5f);
  EXPECT_EQ(p.VX, 3.5f);
  EXPECT_EQ(p.VY, 4.5f);
  EXPECT_EQ(p.Bounce, 0.25f);
  EXPECT_EQ(p.Reserved1, 6.5f);
  EXPECT_EQ(p.Drag, 0.75f);
  EXPECT_EQ(p.Explosive, 1);
  EXPECT_EQ(p.Reserved2, 0xABCDu);
  EXPECT_EQ(p.Life, 77);
  EXPECT_EQ(p.Slot, 0);
}

// Three particles, some of which run out of life in the first step. The survivors must all
// have moved in that step (the walk went on past every removed record), and a particle added
// afterwards takes the slot freed last and is appended after the newest survivor.
TEST(Pool, RemovalKeepsTheListAndTheWalkIntact) {
  struct Row {
    std::vector<int32_t> lives;
    std::vector<int32_t> survivors;
    int32_t lateSlot;  // the slot of the particle added afterwards
  };
  const Row rows[] = {
      {{1, 5, 5}, {1, 2}, 0},
      {{5, 1, 5}, {0, 2}, 1},
      {{5, 5, 1}, {0, 1}, 2},
      {{1, 5, 1}, {1}, 2},
      {{1, 1, 1}, {}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("lives " + std::to_string(row.lives[0]) + " " + std::to_string(row.lives[1]) +
                 " " + std::to_string(row.lives[2]));
    TestWorld world(64, 64);
    world.Bind();
    for (int32_t life : row.lives) {
      const Particle p = MakeParticle(10, 10, 0.25f, 0, 1, 1, 0, life);
      world.AddParticle(p);
    }
    world.AdvancePState();
    for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(world.Records[slot].X, 10.25f);
    EXPECT_EQ(world.ReturnParticlesUsed(), static_cast<int32_t>(row.survivors.size()));
    if (row.survivors.empty()) {
      EXPECT_EQ(world.AdvancePState(), -1);
      continue;
    }
    EXPECT_EQ(LiveSlots(world, row.survivors.front()), row.survivors);
    const Particle late = MakeParticle(20, 20, 0, 0);
    world.AddParticle(late);
    std::vector<int32_t> expected = row.survivors;
    expected.push_back(row.lateSlot);
    EXPECT_EQ(LiveSlots(world, row.survivors.front()), expected);
  }
}

TEST(Pool, RebindingEmptiesThePoolWithoutTouchingRecords) {
  TestWorld world(64, 64);
  world.Bind();
  const Particle p = MakeParticle(5, 5, 0, 0);
  world.AddParticle(p);
  world.AddParticle(p);
  world.Bind();
  EXPECT_EQ(world.ReturnParticlesUsed(), 0);
  EXPECT_EQ(world.AdvancePState(), -1);
  EXPECT_EQ(world.Records[1].Prev, Ref(0));
  world.AddParticle(p);
  EXPECT_EQ(LiveSlots(world, 0), (std::vector<int32_t>{0}));
}

}  // namespace
}  // namespace game_test
