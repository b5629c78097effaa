// The step of a large pool, which takes the records in the order of memory on one thread or
// many, gives the results of the walk in list order in every bit: the same random worlds (rock
// to crater, explosive and plain particles, lives that end, particles added every step, forces
// that come and go) run through both, and after every step the pool's records, its list's
// ends, the free-slot array, the grid, both force lists and the update queue must agree to the
// byte. The test links the library's code directly, so that it can call the walk in list order
// and read the list's ends, the force lists and the queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game_test.h"
#include "state.h"
#include "step.h"

namespace game_test {
namespace {

// How a run steps: through AdvancePState or the walk in list order, on how many threads, and
// whether the force sums may use AVX.
struct Config {
  bool listWalk;
  const char* threads;
  const char* avx;
};

// AdvancePState with the walk in list order for every pool.
int32_t StepInListOrder() {
  game::UpdateForces();
  if (game::library.pool.first == 0) return -1;
  game::WalkInOrder();
  return ReturnParticlesUsed();
}

// Every byte of the simulation after one step.
struct Snapshot {
  std::vector<Particle> records;
  std::vector<int32_t> freeSlots;
  std::vector<uint32_t> cells;
  std::vector<game::ForceNode> active, pending;
  std::vector<UpdateRect> updates;
  int32_t liveCount = 0;
  uint32_t first = 0, last = 0;  // the list's ends
  int32_t result = 0;
};

// Compares two records' bytes, so that NaN positions compare too. An empty vector may have no
// data at all, which memcmp must not be given.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

std::vector<game::ForceNode> Nodes(const game::ForceNode* node) {
  std::vector<game::ForceNode> nodes;
  for (; node; node = node->next) {
    game::ForceNode copy{};  // the link is an address, which differs from run to run
    copy.x = node->x;
    copy.y = node->y;
    std::memcpy(copy.reserved, node->reserved, sizeof copy.reserved);
    copy.kind = node->kind;
    copy.strength = node->strength;
    copy.life = node->life;
    nodes.push_back(copy);
  }
  return nodes;
}

Snapshot Take(const World& world, int32_t result) {
  Snapshot s;
  s.records.assign(world.Records.begin(), world.Records.end());
  s.freeSlots = world.FreeSlots;
  s.cells = world.Cells;
  s.active = Nodes(game::library.forces.active);
  s.pending = Nodes(game::library.forces.pending);
  for (const game::UpdateNode* node = game::library.updates; node; node = node->next)
    s.updates.push_back(node->rect);
  s.liveCount = ReturnParticlesUsed();
  s.first = game::library.pool.first;
  s.last = game::library.pool.last;
  s.result = result;
  return s;
}

// A random world: blobs of rock over a 400 x 300 grid with open pockets, and a pool of 30,000
// kept nearly full by particles added before every step. Its particles are explosive or plain,
// with lives of up to 40 steps; or, in a calm world, all plain, with lives of 15 to 25 steps,
// so that its first steps end no life and the later ones only end lives.
class RandomWorld {
 public:
  RandomWorld(uint64_t seed, bool calm) : world_(400, 300, 30000), rng_(seed), calm_(calm) {
    for (int32_t blob = 0; blob < 60; ++blob) {
      const int32_t x = Int(0, 400), y = Int(0, 300), w = Int(4, 60), h = Int(4, 40);
      world_.Fill(x, y, std::min(x + w, 400), std::min(y + h, 300), kRock + Int(0, 4));
    }
    world_.Fill(0, 260, 400, 300, kRock);
  }

  // Runs the steps and hands each step's snapshot to check.
  template <class Check>
  void Run(const Config& config, int32_t steps, Check&& check) {
    setenv("GAME_STEP_THREADS", config.threads, 1);
    setenv("GAME_STEP_AVX", config.avx, 1);
    world_.Bind();
    unsetenv("GAME_STEP_THREADS");
    unsetenv("GAME_STEP_AVX");
    InitForcesList();
    InitBufferUpdate();
    const Force gravity = MakeForce(ForceConstant, 0.0f, 0.27f);
    InsertForce(&gravity);
    for (int32_t step = 0; step < steps; ++step) {
      AddParticles(step == 0 ? 29000 : Int(200, 2000));
      if (Int(0, 3) == 0) AddForce();
      const int32_t result = config.listWalk ? StepInListOrder() : AdvancePState();
      check(step, Take(world_, result));
      ClearBufferUpdate();
    }
  }

 private:
  int32_t Int(int32_t low, int32_t high) { return rng_.Int(low, high); }
  float Uniform(float low, float high) { return rng_.Uniform(low, high); }

  void AddParticles(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      const float x = Uniform(-4, 404), y = Uniform(-4, 304);
      const float vx = Uniform(-9, 9), vy = Uniform(-9, 9);
      const float bounce = Uniform(0, 1), drag = Uniform(0.9f, 1);
      const int32_t explosive = Int(0, 3);
      const int32_t life = calm_ ? Int(15, 26) : Int(-1, 40);
      Particle p = MakeParticle(x, y, vx, vy, bounce, drag, calm_ ? 0 : explosive, life);
      // A few particles with odd values: far outside, huge, or not a number.
      if (Int(0, 500) == 0) p.VX = 1e9f;
      if (Int(0, 500) == 0) p.Y = std::nanf("");
      if (Int(0, 500) == 0) p.X = -3e9f;
      AddParticle(&p);
    }
  }

  void AddForce() {
    const Force point =
        MakeForce(ForcePoint, Uniform(0, 400), Uniform(0, 300), Uniform(-300, 300), Int(-1, 6));
    InsertForce(&point);
  }

  World world_;
  Rng rng_;
  bool calm_;
};

void ExpectSame(const Snapshot& a, const Snapshot& b) {
  ASSERT_EQ(a.result, b.result);
  ASSERT_EQ(a.liveCount, b.liveCount);
  ASSERT_EQ(a.first, b.first) << "the list's first particle";
  ASSERT_EQ(a.last, b.last) << "the list's last particle";
  ASSERT_TRUE(SameBytes(a.records, b.records)) << "the pool's records";
  ASSERT_TRUE(SameBytes(a.freeSlots, b.freeSlots)) << "the free-slot array";
  ASSERT_TRUE(SameBytes(a.cells, b.cells)) << "the grid";
  ASSERT_TRUE(SameBytes(a.active, b.active)) << "the active forces";
  ASSERT_TRUE(SameBytes(a.pending, b.pending)) << "the pending forces";
  ASSERT_TRUE(SameBytes(a.updates, b.updates)) << "the update queue";
}

class Threads : public GameTest {};

// Against the walk in list order with AVX sums: the step in the order of memory on one thread
// and on eight with the same sums, and on three threads with SSE2 sums.
TEST_F(Threads, StepInMemoryOrderEveryByteAsListWalk) {
  constexpr int32_t kSteps = 25;
  for (const auto& [seed, calm] : {std::pair{1u, false}, {2u, false}, {3u, true}}) {
    SCOPED_TRACE("seed " + std::to_string(seed) + (calm ? ", calm" : ""));
    std::vector<Snapshot> listed;
    RandomWorld(seed, calm).Run({true, "1", "1"}, kSteps, [&](int32_t, Snapshot s) {
      listed.push_back(std::move(s));
    });
    // The worlds are busy enough to show a fault: craters every step (none in the calm world),
    // removals, additions, and at every step more live particles than the 8,192 from which the
    // step takes the records in the order of memory.
    size_t craters = 0;
    int32_t fewestLive = INT32_MAX;
    for (const Snapshot& s : listed) {
      craters += s.updates.size();
      fewestLive = std::min(fewestLive, s.liveCount);
    }
    if (calm) {
      EXPECT_EQ(craters, 0u);
    } else {
      EXPECT_GT(craters, 100u * kSteps);
    }
    EXPECT_GT(fewestLive, 8192);
    for (const Config& config :
         {Config{false, "1", "1"}, Config{false, "8", "1"}, Config{false, "3", "0"}}) {
      SCOPED_TRACE(std::string(config.threads) + " threads, AVX " + config.avx);
      RandomWorld(seed, calm).Run(config, kSteps, [&](int32_t step, const Snapshot& s) {
        SCOPED_TRACE("step " + std::to_string(step));
        ExpectSame(listed[step], s);
      });
    }
  }
}

// A step that ends every life empties the pool, on any number of threads.
TEST_F(Threads, AStepThatEndsEveryLifeEmptiesThePool) {
  const auto run = [](const Config& config) {
    setenv("GAME_STEP_THREADS", config.threads, 1);
    World world(100, 100, 10000);
    world.Fill(0, 90, 100, 100, kRock);
    world.Bind();
    unsetenv("GAME_STEP_THREADS");
    Rng rng(5);
    for (int32_t i = 0; i < 9999; ++i) {
      const Particle p = MakeParticle(rng.Uniform(0, 100), rng.Uniform(0, 100), rng.Uniform(-5, 5),
                                      rng.Uniform(-5, 5), 0.5f, 1.0f, 0, 1);
      AddParticle(&p);
    }
    Snapshot s = Take(world, config.listWalk ? StepInListOrder() : AdvancePState());
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.first, 0u);
    EXPECT_EQ(s.last, 0u);
    return s;
  };
  const Snapshot listed = run({true, "1", "1"});
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    ExpectSame(listed, run({false, threads, "1"}));
  }
}

}  // namespace
}  // namespace game_test
