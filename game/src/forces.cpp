// The force field: the active and pending force lists, their ageing and the force sum.
// Owns every force node; nodes come from InsertForce and go in the ageing or a clear.
#include <new>

#include "state.h"

namespace game {
namespace {

struct ForceNode {
  float x;
  float y;
  uint32_t reserved[6];
  int16_t kind;
  float strength;
  int32_t life;
  ForceNode* next;
};

struct ForceLists {
  ForceNode* active;
  ForceNode* pending;
  ForceNode* pendingTail;
  uint32_t lastId;
};

constinit ForceLists forces{};

void ReleaseAll(ForceNode* node) {
  while (node) {
    ForceNode* next = node->next;
    delete node;
    node = next;
  }
}

}  // namespace

void UpdateForces() {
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
}

Acceleration SumForces(float x, float y, float divisor) {
  float ax = 0.0f;
  float ay = 0.0f;
  for (const ForceNode* f = forces.active; f; f = f->next) {
    if (f->kind == ForceConstant) {
      ax += f->x;
      ay += f->y;
    } else if (f->kind == ForcePoint) {
      const float dx = x - f->x;
      const float dy = y - f->y;
      float d2 = dx * dx + dy * dy;
      // Closer than 3 cells (or at a NaN distance) the squared distance counts as 9.
      if (!(d2 >= 9.0f)) d2 = 9.0f;
      const float r = std::sqrt(d2);
      const float m = f->strength / d2 / divisor;
      ax -= (dx / r) * m;
      ay -= (dy / r) * m;
    }
  }
  return {ax, ay};
}

}  // namespace game

using namespace game;

extern "C" {

GAME_API int32_t InitForcesList(void) {
  ReleaseAll(forces.active);
  ReleaseAll(forces.pending);
  forces.active = forces.pending = forces.pendingTail = nullptr;
  return 0;
}

GAME_API int32_t ClearForcesList(void) {
  ReleaseAll(forces.active);
  forces.active = nullptr;
  return 0;
}

GAME_API int32_t InsertForce(const Force* force) {
  ForceNode* node = new (std::nothrow) ForceNode;
  if (!node) return 0;
  node->x = force->X;
  node->y = force->Y;
  std::memcpy(node->reserved, force->Reserved, sizeof node->reserved);
  node->kind = force->Kind;
  node->strength = force->Strength;
  node->life = force->Life;
  node->next = forces.pending;
  if (!forces.pending) forces.pendingTail = node;
  forces.pending = node;
  // Identifiers count up from 1 and skip 0 when they wrap; nothing takes them back.
  if (++forces.lastId == 0) ++forces.lastId;
  return static_cast<int32_t>(forces.lastId);
}

GAME_API int32_t ReturnForcesUsed(void) {
  int32_t count = 0;
  for (const ForceNode* f = forces.active; f; f = f->next) ++count;
  return count;
}

}  // extern "C"
