// The force field: the active and pending force lists, their ageing, and the packed copy of
// the active forces that the sums read. Owns every force node (nodes come from InsertForce and
// go in the ageing or a clear) and the packed array.
#include <algorithm>
#include <new>

#include "world.h"

namespace game {
namespace {

void ReleaseAll(ForceNode* node) {
  while (node) {
    ForceNode* next = node->next;
    delete node;
    node = next;
  }
}

void ReleasePacked(ForceLists& forces) {
  delete[] forces.packed;
  forces.packed = nullptr;
  forces.packedCount = forces.packedCapacity = 0;
  forces.packedValid = false;
  forces.uniform = false;
}

// Whether the active forces are all constant, and their sum: the constant forces' components
// added up in list order from 0, as every sum adds them.
void SumUniformField(ForceLists& forces) {
  forces.uniform = true;
  forces.field = {0.0f, 0.0f};
  for (const ForceNode* f = forces.active; f; f = f->next) {
    if (f->kind == ForcePoint) {
      forces.uniform = false;
    } else if (f->kind == ForceConstant) {
      forces.field.x += f->x;
      forces.field.y += f->y;
    }
  }
}

// Copies the active forces that add to the sums into the packed array, growing it when needed;
// on a failed allocation the sums walk the list instead.
void PackActiveForces(ForceLists& forces) {
  int32_t count = 0;
  for (const ForceNode* f = forces.active; f; f = f->next) {
    if (f->kind == ForceConstant || f->kind == ForcePoint) ++count;
  }
  if (count > forces.packedCapacity) {
    ReleasePacked(forces);
    const int32_t capacity = std::max(count, 16);
    forces.packed = new (std::nothrow) PackedForce[capacity];
    if (!forces.packed) return;
    forces.packedCapacity = capacity;
  }
  PackedForce* out = forces.packed;
  for (const ForceNode* f = forces.active; f; f = f->next) {
    if (f->kind == ForceConstant || f->kind == ForcePoint)
      *out++ = {f->x, f->y, f->strength, f->kind};
  }
  forces.packedCount = count;
  forces.packedValid = true;
}

}  // namespace

int32_t InsertForce(ForceLists& forces, const Force& force) {
  ForceNode* node = new (std::nothrow) ForceNode;
  if (!node) return 0;
  node->x = force.X;
  node->y = force.Y;
  std::memcpy(node->reserved, force.Reserved, sizeof node->reserved);
  node->kind = force.Kind;
  node->strength = force.Strength;
  node->life = force.Life;
  node->next = forces.pending;
  if (!forces.pending) forces.pendingTail = node;
  forces.pending = node;
  // Identifiers count up from 1 and skip 0 when they wrap; nothing takes them back.
  if (++forces.lastId == 0) ++forces.lastId;
  return static_cast<int32_t>(forces.lastId);
}

void UpdateForces(ForceLists& forces) {
  ForceNode* kept = nullptr;  // the last force that stays on the list
  ForceNode* node = forces.active;
  while (node) {
    ForceNode* next = node->next;
    if (node->life > 0) --node->life;
    if (node->life == 0) {
      (kept ? kept->next : forces.active) = next;
      delete node;
    } else {
      kept = node;
    }
    node = next;
  }
  if (forces.pending) {
    forces.pendingTail->next = forces.active;
    forces.active = forces.pending;
    forces.pending = forces.pendingTail = nullptr;
  }
  // The active list stays as it is until the next step: impacts only add pending forces.
  PackActiveForces(forces);
  SumUniformField(forces);
}

void ReleaseForces(ForceLists& forces) {
  ReleaseAll(forces.active);
  ReleaseAll(forces.pending);
  forces.active = forces.pending = forces.pendingTail = nullptr;
  ReleasePacked(forces);
}

int32_t World::InitForcesList() {
  ReleaseForces(state_.forces);
  return 0;
}

int32_t World::ClearForcesList() {
  ReleaseAll(state_.forces.active);
  state_.forces.active = nullptr;
  ReleasePacked(state_.forces);
  return 0;
}

int32_t World::InsertForce(const Force& force) { return game::InsertForce(state_.forces, force); }

int32_t World::ReturnForcesUsed() const {
  int32_t count = 0;
  for (const ForceNode* f = state_.forces.active; f; f = f->next) ++count;
  return count;
}

}  // namespace game
