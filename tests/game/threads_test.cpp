// The step of a large pool, which takes the records in the order of memory on one thread or
// many, gives the results of the walk in list order in every bit: the same random worlds (rock
// to crater, explosive and plain particles, lives that end, particles added every step, forces
// that come and go) run through both, and after every step the pool's records, its list's
// ends, the free-slot array, the grid, both force lists and the update queue must agree to the
// byte. A world set never to take the order of memory walks in list order; the list's ends, the
// force lists and the queue are read from the world's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game_test.h"

namespace game_test {
namespace {

// A host's task function: every worker on a thread of its own, started for the call.
void RunOnFreshThreads(void (*job)(void*, int32_t), void* jobContext, int32_t workers,
                       void* calls) {
  ++*static_cast<int32_t*>(calls);
  std::vector<std::jthread> threads;
  for (int32_t worker = 1; worker < workers; ++worker)
    threads.emplace_back([=] { job(jobContext, worker); });
  job(jobContext, 0);
}

// How a run steps: in list order for every pool, or in the order of memory from the default
// size on, on how many threads, with which vectors, and on the host's threads when hostCalls is
// set (each call of the host's function counted there).
struct Config {
  bool listWalk;
  int32_t threads;
  game::VectorWidth vectors;
  int32_t* hostCalls = nullptr;

  game::WorldConfig World() const {
    game::WorldConfig config;
    config.threads = threads;
    config.vectors = vectors;
    if (listWalk) config.memoryOrderFrom = INT32_MAX;
    if (hostCalls) {
      config.runTask = RunOnFreshThreads;
      config.taskContext = hostCalls;
    }
    return config;
  }
  std::string Name() const {
    return (listWalk ? "list order, " : "memory order, ") + std::to_string(threads) +
           " threads" + (vectors == game::VectorWidth::kSse2 ? ", SSE2" : ", widest vectors") +
           (hostCalls ? ", the host's threads" : "");
  }
};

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

Snapshot Take(const TestWorld& world, int32_t result) {
  const game::WorldState& state = world.State();
  Snapshot s;
  s.records.assign(world.Records.begin(), world.Records.end());
  s.freeSlots = world.FreeSlots;
  s.cells = world.Cells;
  s.active = Nodes(state.forces.active);
  s.pending = Nodes(state.forces.pending);
  for (const game::UpdateNode* node = state.updates; node; node = node->next)
    s.updates.push_back(node->rect);
  s.liveCount = world.ReturnParticlesUsed();
  s.first = state.pool.first;
  s.last = state.pool.last;
  s.result = result;
  return s;
}

// A random world: blobs of rock over a 400 x 300 grid with open pockets, and a pool of 30,000
// kept nearly full by particles added before every step. Its particles are explosive or plain,
// with lives of up to 40 steps; or, in a calm world, all plain, with lives of 15 to 25 steps,
// so that its first steps end no life and the later ones only end lives.
class RandomWorld {
 public:
  RandomWorld(uint64_t seed, bool calm, const Config& config)
      : world_(400, 300, 30000, config.World()), rng_(seed), calm_(calm) {
    for (int32_t blob = 0; blob < 60; ++blob) {
      const int32_t x = Int(0, 400), y = Int(0, 300), w = Int(4, 60), h = Int(4, 40);
      world_.Fill(x, y, std::min(x + w, 400), std::min(y + h, 300), kRock + Int(0, 4));
    }
    world_.Fill(0, 260, 400, 300, kRock);
    world_.Bind();
    world_.InsertForce(MakeForce(ForceConstant, 0.0f, 0.27f));
  }

  // Runs the steps and hands each step's snapshot to check.
  template <class Check>
  void Run(int32_t steps, Check&& check) {
    for (int32_t step = 0; step < steps; ++step) check(step, Step(step));
  }

  // Adds the step's particles and perhaps a force, steps, and empties the update queue.
  Snapshot Step(int32_t step) {
    AddParticles(step == 0 ? 29000 : Int(200, 2000));
    if (Int(0, 3) == 0) AddForce();
    Snapshot s = Take(world_, world_.AdvancePState());
    world_.ClearBufferUpdate();
    return s;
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
      world_.AddParticle(p);
    }
  }

  void AddForce() {
    world_.InsertForce(
        MakeForce(ForcePoint, Uniform(0, 400), Uniform(0, 300), Uniform(-300, 300), Int(-1, 6)));
  }

  TestWorld world_;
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

// Against the walk in list order with the widest vectors: the step in the order of memory on
// one thread and on eight with the same sums, on three threads with SSE2 sums, and on four of
// the host's threads.
TEST(Threads, StepInMemoryOrderEveryByteAsListWalk) {
  constexpr int32_t kSteps = 25;
  constexpr auto kWidest = game::VectorWidth::kWidest;
  for (const auto& [seed, calm] : {std::pair{1u, false}, {2u, false}, {3u, true}}) {
    SCOPED_TRACE("seed " + std::to_string(seed) + (calm ? ", calm" : ""));
    std::vector<Snapshot> listed;
    RandomWorld(seed, calm, {true, 1, kWidest}).Run(kSteps, [&](int32_t, Snapshot s) {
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
    int32_t hostCalls = 0;
    for (const Config& config :
         {Config{false, 1, kWidest}, Config{false, 8, kWidest},
          Config{false, 3, game::VectorWidth::kSse2}, Config{false, 4, kWidest, &hostCalls}}) {
      SCOPED_TRACE(config.Name());
      RandomWorld(seed, calm, config).Run(kSteps, [&](int32_t step, const Snapshot& s) {
        SCOPED_TRACE("step " + std::to_string(step));
        ExpectSame(listed[step], s);
      });
    }
    EXPECT_GE(hostCalls, kSteps) << "every step ran on the host's threads";
  }
}

// Two worlds stepped side by side, one step of each in turn or both at once on two threads, each
// on threads of its own, give what each gives alone.
TEST(Threads, TwoWorldsSideBySideGiveWhatEachGivesAlone) {
  constexpr int32_t kSteps = 8;
  const Config config{false, 4, game::VectorWidth::kWidest};
  const auto alone = [&](uint64_t seed) {
    std::vector<Snapshot> snapshots;
    RandomWorld(seed, false, config).Run(kSteps, [&](int32_t, Snapshot s) {
      snapshots.push_back(std::move(s));
    });
    return snapshots;
  };
  const std::vector<Snapshot> first = alone(11), second = alone(12);
  ASSERT_NE(first.back().cells, second.back().cells) << "the two worlds differ";
  const auto expectSame = [](const std::vector<Snapshot>& expected, int32_t step,
                             const Snapshot& s) {
    SCOPED_TRACE("step " + std::to_string(step));
    ExpectSame(expected[step], s);
  };
  {
    SCOPED_TRACE("in turn");
    RandomWorld a(11, false, config), b(12, false, config);
    for (int32_t step = 0; step < kSteps; ++step) {
      expectSame(first, step, a.Step(step));
      expectSame(second, step, b.Step(step));
    }
  }
  {
    SCOPED_TRACE("at once");
    std::vector<Snapshot> fromA, fromB;
    {
      std::jthread a([&] {
        RandomWorld(11, false, config).Run(kSteps, [&](int32_t, Snapshot s) {
          fromA.push_back(std::move(s));
        });
      });
      std::jthread b([&] {
        RandomWorld(12, false, config).Run(kSteps, [&](int32_t, Snapshot s) {
          fromB.push_back(std::move(s));
        });
      });
    }
    for (int32_t step = 0; step < kSteps; ++step) {
      expectSame(first, step, fromA[step]);
      expectSame(second, step, fromB[step]);
    }
  }
}

// A step that ends every life empties the pool, on any number of threads.
TEST(Threads, AStepThatEndsEveryLifeEmptiesThePool) {
  const auto run = [](const Config& config) {
    TestWorld world(100, 100, 10000, config.World());
    world.Fill(0, 90, 100, 100, kRock);
    world.Bind();
    Rng rng(5);
    for (int32_t i = 0; i < 9999; ++i) {
      world.AddParticle(MakeParticle(rng.Uniform(0, 100), rng.Uniform(0, 100),
                                     rng.Uniform(-5, 5), rng.Uniform(-5, 5), 0.5f, 1.0f, 0, 1));
    }
    Snapshot s = Take(world, world.AdvancePState());
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.first, 0u);
    EXPECT_EQ(s.last, 0u);
    return s;
  };
  const Snapshot listed = run({true, 1, game::VectorWidth::kWidest});
  for (int32_t threads : {1, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ExpectSame(listed, run({false, threads, game::VectorWidth::kWidest}));
  }
}

}  // namespace
}  // namespace game_test
