// The particle pool as its caller sees it, checked against the rules the library keeps: the free
// stack fills entries liveCount to capacity - 1 of the free-slot array, and every other slot is
// once on the live list, which runs from the one live record without a Prev to the one without a
// Next, its links agreeing both ways and each record's Slot its own index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/game.h"

namespace skarrow::testing {

class PoolCheck {
 public:
  // A description of the first broken rule, or nothing. records and freeSlots are the pool's two
  // arrays, each of the pool's capacity.
  std::optional<std::string> Check(std::span<const Particle> records,
                                   std::span<const int32_t> freeSlots, int32_t liveCount);
  // Whether the last check that found no fault saw slot on the live list.
  bool Live(int32_t slot) const { return places_[slot] == kLive; }

 private:
  enum Place : uint8_t { kUnplaced, kFree, kLive };
  std::vector<Place> places_;
};

}  // namespace skarrow::testing
