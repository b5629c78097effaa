// Shells: the weapon's explosive particles in flight, followed through the pool so that their
// craters can be heard. The library ages every live particle once a step and a shell that hits
// dies at once, so after each step a shell whose record's life reads 0 before its time blew up
// where the record lies.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/game.h"

namespace skarrow::sound {

class Shells {
 public:
  Shells();

  // The weapon's particles that the pool took since liveBefore: free-slot entries liveBefore to
  // liveAfter - 1 (the pool hands out slots from the top of its free stack).
  void Fired(std::span<const int32_t> freeSlots, std::span<const Particle> pool,
             int32_t liveBefore, int32_t liveAfter);

  struct Blasts {
    int32_t Count = 0;
    float MeanX = 0;  // terrain pixels
  };
  // After each step: the shells that blew up in it. A shell whose record does not read as
  // expected (its slot taken by another particle, a step missed) is no longer followed.
  Blasts AfterStep(std::span<const Particle> pool);

  size_t InFlight() const { return shells_.size(); }

 private:
  struct Shell {
    int32_t Slot;
    int32_t Life;  // what its record's life must read after the next step
  };
  std::vector<Shell> shells_;
};

}  // namespace skarrow::sound
