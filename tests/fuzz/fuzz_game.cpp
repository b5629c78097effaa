// Fuzz target: the library Game driven by a sequence of calls decoded from the input, on a
// small grid with arbitrary cells, with records, forces and arguments of any bit pattern
// within what callers must keep: rectangles inside buffers allocated here exactly to size (so
// that AddressSanitizer sees any stray byte), a capacity that matches the pool's arrays, a
// free-slot array holding each slot once at every binding, and a grid of the bound size.
// After every call the pool's invariants are checked from outside.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "check.h"
#include "game/game.h"
#include "pool_check.h"

namespace {

using fuzz::Require;

constexpr int32_t kMaxSide = 24;
constexpr int32_t kMaxCapacity = 32;
constexpr int kMaxCalls = 48;

// The input read front to back; once it runs out every read gives 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int8_t Small() { return static_cast<int8_t>(Byte()); }
  // Little-endian; each read is its own statement, so the order holds under any compiler.
  uint16_t Half() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  uint32_t Word() {
    const uint16_t low = Half();
    return low | uint32_t{Half()} << 16;
  }

  // Mostly values around a small grid, sometimes any bit pattern or a value at an edge of
  // the float or integer range.
  float Number() {
    static constexpr float kEdges[] = {
        std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY,
        std::numeric_limits<float>::max(),       -std::numeric_limits<float>::max(),
        2147483648.0f,                           -2147483648.0f,
        2147483520.0f,                           -2147483904.0f,
        32767.5f,                                -0.0f,
        std::numeric_limits<float>::denorm_min(), 65536.0f,
    };
    switch (Byte() % 8) {
      case 0: return std::bit_cast<float>(Word());
      case 1: return kEdges[Byte() % std::size(kEdges)];
      case 2:
      case 3:
      case 4: return static_cast<float>(Small()) / 4.0f;
      case 5:
      case 6: return static_cast<float>(Byte()) / 8.0f;
      default: return static_cast<float>(static_cast<int16_t>(Half())) / 16.0f;
    }
  }
  // Mostly small, sometimes any 32-bit value.
  int32_t Integer() {
    switch (Byte() % 5) {
      case 0: return static_cast<int32_t>(Word());
      case 1: return INT32_MIN + Byte();
      case 2: return INT32_MAX - Byte();
      default: return Small();
    }
  }
  // A 16-bit argument: the value in the low half, any bits in the high half.
  int32_t Arg16(int32_t value) {
    return static_cast<int32_t>(uint32_t{Half()} << 16 | static_cast<uint16_t>(value));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

uint32_t CellValue(uint8_t b) {
  static constexpr uint32_t kSolid[] = {0x00806040u, 0x00010000u, 0x00000100u, 0x00000001u,
                                        0xFF0000FFu, 0x00FFFFFFu};
  if (b < 0x90) return b < 0x10 ? 0xFF000000u : 0;  // open, some with only the spare byte set
  return kSolid[b % std::size(kSolid)];
}

// A buffer that holds exactly the bytes of a rectangle of w x h pixels at (x, y) of a surface
// whose pixel (0, 0) is at Origin(), pitch pixels a row, bytes a pixel.
class ExactBuffer {
 public:
  ExactBuffer(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pitch, int32_t bytes) {
    size_t size = 0;
    if (w > 0 && h > 0) {
      int64_t low = INT64_MAX, high = INT64_MIN;
      for (int64_t row = y; row < int64_t{y} + h; ++row) {
        const int64_t start = (row * pitch + x) * bytes;
        low = std::min(low, start);
        high = std::max(high, start + int64_t{w} * bytes);
      }
      first_ = low;
      size = static_cast<size_t>(high - low);
    }
    storage_ = std::make_unique<uint8_t[]>(size);
    for (size_t i = 0; i < size; ++i) storage_[i] = static_cast<uint8_t>(i * 7);
  }
  // The address of pixel (0, 0), which may lie outside the buffer.
  uint8_t* Origin() { return storage_.get() - first_; }

 private:
  std::unique_ptr<uint8_t[]> storage_;
  int64_t first_ = 0;
};

struct World {
  TerrainSize size{};
  int32_t width = 0;   // the bound size, never negative
  int32_t height = 0;
  int32_t capacity = 0;
  std::vector<uint32_t> cells;
  std::vector<Particle> records;
  std::vector<int32_t> freeSlots;
  int32_t gfxMode = 0;

  int32_t PixelBytes() const { return gfxMode == 2 ? 3 : 4; }
  uint8_t* Grid() { return reinterpret_cast<uint8_t*>(cells.data()); }

  // A fresh permutation of the slots, then the binding.
  void Bind(Input& in) {
    for (size_t i = 0; i < freeSlots.size(); ++i) freeSlots[i] = static_cast<int32_t>(i);
    for (size_t i = freeSlots.size(); i > 1; --i)
      std::swap(freeSlots[i - 1], freeSlots[in.Byte() % i]);
    InitParticleSystem(records.data(), capacity, freeSlots.data(), Grid(), in.Number(), &size);
  }
};

World MakeWorld(Input& in) {
  World w;
  const int16_t cols = static_cast<int16_t>(in.Byte() % (kMaxSide + 1));
  const int16_t rows = static_cast<int16_t>(in.Byte() % (kMaxSide + 1));
  // Now and then a negative size, which binds an empty grid.
  const uint8_t sign = in.Byte();
  w.size = TerrainSize{sign == 1 ? static_cast<int16_t>(-1 - cols) : cols,
                       sign == 2 ? static_cast<int16_t>(INT16_MIN + rows) : rows};
  w.width = std::max<int32_t>(w.size.Width, 0);
  w.height = std::max<int32_t>(w.size.Height, 0);
  w.cells.resize(static_cast<size_t>(w.width) * w.height);
  for (uint32_t& cell : w.cells) cell = CellValue(in.Byte());

  const uint8_t pick = in.Byte();
  int32_t capacity = pick < 0xE0 ? pick % (kMaxCapacity + 1) : static_cast<int32_t>(in.Word());
  if (capacity > kMaxCapacity) capacity %= kMaxCapacity + 1;
  w.capacity = capacity;
  const size_t slots = static_cast<size_t>(std::max(capacity, 0));
  w.records.resize(slots);
  w.freeSlots.resize(slots);
  for (Particle& p : w.records) std::memset(&p, in.Byte(), sizeof p);  // stale contents
  return w;
}

Particle MakeParticle(Input& in) {
  Particle p;
  p.Prev = in.Word();
  p.Next = in.Word();
  p.X = in.Number();
  p.Y = in.Number();
  p.VX = in.Number();
  p.VY = in.Number();
  p.Bounce = in.Number();
  p.Reserved1 = in.Number();
  p.Drag = in.Number();
  p.Explosive = in.Byte() % 2 ? 1 : in.Integer();
  p.Reserved2 = in.Word();
  p.Life = in.Integer();
  p.Slot = in.Integer();
  return p;
}

Force MakeForce(Input& in) {
  Force f;
  f.X = in.Number();
  f.Y = in.Number();
  std::memset(f.Reserved, in.Byte(), sizeof f.Reserved);
  const uint8_t kind = in.Byte() % 4;
  f.Kind = kind == 0 ? int16_t{ForceConstant}
          : kind == 1 ? int16_t{ForcePoint}
                      : static_cast<int16_t>(in.Half());
  f.Padding = static_cast<int16_t>(in.Half());
  f.Strength = in.Number();
  f.Life = in.Integer();
  return f;
}

void RequirePoolIntact(const World& w) {
  static skarrow::testing::PoolCheck check;
  if (const auto fault = check.Check(w.records, w.freeSlots, ReturnParticlesUsed())) {
    Require(false, fault->c_str());
  }
}

void CallAddParticle(World& w, Input& in) {
  const Particle p = MakeParticle(in);
  const int32_t before = ReturnParticlesUsed();
  AddParticle(&p);
  const bool room = int64_t{before} < int64_t{w.capacity} - 1;
  Require(ReturnParticlesUsed() == before + (room ? 1 : 0), "AddParticle adds while there is room");
}

void CallAdvancePState() {
  const int32_t before = ReturnParticlesUsed();
  const int32_t result = AdvancePState();
  Require(result == (before == 0 ? -1 : ReturnParticlesUsed()), "AdvancePState's count");
}

void CallMovePlayer(World& w, Input& in) {
  PlayerState state{in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number()};
  const PlayerState before = state;
  int32_t width;
  switch (in.Byte() % 4) {
    case 0: width = static_cast<int32_t>(in.Word()); break;
    case 1: width = w.width * (1 + in.Byte() % 4); break;
    default: width = w.width;
  }
  MovePlayer(w.Grid(), &state, in.Arg16(width));
  Require(std::memcmp(&state.HalfWidth, &before.HalfWidth, 8) == 0, "the box's size is kept");
}

void CallBltMe(World& w, Input& in) {
  const int32_t width = in.Small() % 24, height = in.Small() % 24;
  const int32_t dstX = in.Small() % 40, dstY = in.Small() % 40, dstPitch = in.Small() % 48;
  const int32_t srcX = in.Small() % 40, srcY = in.Small() % 40, srcPitch = in.Small() % 48;
  const int32_t bytes = w.PixelBytes();
  ExactBuffer dst(dstX, dstY, width, height, dstPitch, bytes);
  ExactBuffer src(srcX, srcY, width, height, srcPitch, bytes);
  // A braced list reads the high halves in order.
  const std::array<int32_t, 8> a{in.Arg16(width), in.Arg16(height), in.Arg16(dstX),
                                 in.Arg16(dstY),  in.Arg16(dstPitch), in.Arg16(srcX),
                                 in.Arg16(srcY),  in.Arg16(srcPitch)};
  BltMe(dst.Origin(), src.Origin(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void CallRenderParticles(World& w, Input& in) {
  const int32_t width = in.Small() % 40, height = in.Small() % 40;
  const int32_t left = in.Byte() % 2 ? in.Small() : static_cast<int16_t>(in.Half());
  const int32_t top = in.Byte() % 2 ? in.Small() : static_cast<int16_t>(in.Half());
  const int32_t pitch = in.Byte() % 2 ? width : in.Small() % 48;
  ExactBuffer view(0, 0, width, height, pitch, w.PixelBytes());
  const std::array<int32_t, 5> a{in.Arg16(width), in.Arg16(height), in.Arg16(left),
                                 in.Arg16(top), in.Arg16(pitch)};
  RenderParticles(view.Origin(), a[0], a[1], a[2], a[3], a[4]);
}

void CallDoBufferUpdate(World& w) {
  ExactBuffer screen(0, 0, w.width, w.height, w.width, w.PixelBytes());
  DoBufferUpdate(screen.Origin());
}

void CallOne(World& w, Input& in) {
  switch (in.Byte() % 16) {
    case 0:
    case 1:
    case 2: CallAddParticle(w, in); break;
    case 3:
    case 4:
    case 5: CallAdvancePState(); break;
    case 6: {
      const Force force = MakeForce(in);
      Require(InsertForce(&force) != 0, "InsertForce gives an identifier");
      break;
    }
    case 7: CallMovePlayer(w, in); break;
    case 8: CallBltMe(w, in); break;
    case 9: CallRenderParticles(w, in); break;
    case 10: CallDoBufferUpdate(w); break;
    case 11:
      w.gfxMode = in.Byte() % 2 ? 1 + in.Byte() % 2 : in.Integer();
      InitGfxMode(w.gfxMode);
      break;
    case 12: {
      const uint8_t which = in.Byte() % 5;
      if (which == 0) InitForcesList();
      if (which == 1) ClearForcesList();
      if (which == 2) InitBufferUpdate();
      if (which == 3) ClearBufferUpdate();
      if (which == 4) Require(ReturnForcesUsed() >= 0, "a force count");
      break;
    }
    case 13: {
      // The program's dig and build tools write cells directly.
      const uint16_t at = in.Half();
      const uint32_t value = CellValue(in.Byte());
      if (!w.cells.empty()) w.cells[at % w.cells.size()] = value;
      break;
    }
    case 14:
      w.Bind(in);
      Require(ReturnParticlesUsed() == 0, "a binding empties the pool");
      break;
    default: CallAdvancePState(); break;
  }
  RequirePoolIntact(w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  World w = MakeWorld(in);
  w.gfxMode = 1 + in.Byte() % 2;
  InitGfxMode(w.gfxMode);
  w.Bind(in);
  for (int call = 0; call < kMaxCalls && !in.Empty(); ++call) CallOne(w, in);

  // Nothing of this input outlives it: the lists are emptied, the buffers unbound.
  InitForcesList();
  InitBufferUpdate();
  const TerrainSize none{0, 0};
  InitParticleSystem(nullptr, 0, nullptr, nullptr, 0.0f, &none);
  return 0;
}
