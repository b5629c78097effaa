/*
 * Checks a particle pool in two passes and returns a sentence for the first broken rule, or
 * nothing. The first pass marks the slots named by the free stack; the second follows the Next
 * links from the oldest live record and marks each slot it reaches. Both write the same per-slot
 * marks, so a mark already present exposes a duplicate, a loop or a slot that is both free and
 * live. References are slot index plus one, and 0 ends the list.
 */
#include "pool_check.h"

#include <algorithm>

namespace skarrow::testing {

namespace {

std::string Ref(uint32_t ref) { return ref == 0 ? "none" : "slot " + std::to_string(ref - 1); }

}  // namespace

std::optional<std::string> PoolCheck::Check(std::span<const Particle> records,
                                            std::span<const int32_t> freeSlots,
                                            int32_t liveCount) {
  const auto capacity = static_cast<int32_t>(records.size());
  // One slot is kept free, so a pool of 16 allows at most 15 live records; the max gives an empty
  // pool 0 instead of -1.
  const int32_t most = std::max(capacity - 1, 0);
  if (liveCount < 0 || liveCount > most) {
    return "the live count " + std::to_string(liveCount) + " is outside 0 to " +
           std::to_string(most);
  }
  places_.assign(records.size(), kUnplaced);
  for (int32_t i = liveCount; i < capacity; ++i) {
    const int32_t slot = freeSlots[i];
    if (slot < 0 || slot >= capacity) {
      return "free-slot entry " + std::to_string(i) + " holds " + std::to_string(slot);
    }
    if (places_[slot] != kUnplaced) {
      return "slot " + std::to_string(slot) + " is twice on the free stack";
    }
    places_[slot] = kFree;
  }
  // Every slot is marked free by now, so the search for an oldest record would wrongly report a
  // fault.
  if (liveCount == 0) return std::nullopt;

  // The slots that are not free are the live ones; exactly one of them is the oldest.
  int32_t oldest = -1;
  for (int32_t slot = 0; slot < capacity; ++slot) {
    if (places_[slot] != kUnplaced || records[slot].Prev != 0) continue;
    if (oldest >= 0) return "slots " + std::to_string(oldest) + " and " + std::to_string(slot) +
                            " are both live without a Prev";
    oldest = slot;
  }
  if (oldest < 0) return "no live record without a Prev";

  uint32_t previous = 0;
  uint32_t ref = static_cast<uint32_t>(oldest) + 1;
  int32_t length = 0;
  while (ref != 0) {
    if (ref > static_cast<uint32_t>(capacity)) {
      return Ref(previous) + " links to reference " + std::to_string(ref);
    }
    const auto slot = static_cast<int32_t>(ref - 1);
    const Particle& record = records[slot];
    if (places_[slot] == kFree) return Ref(ref) + " is both live and free";
    if (places_[slot] == kLive) return "the live list runs into " + Ref(ref) + " again";
    places_[slot] = kLive;
    if (record.Slot != slot) {
      return Ref(ref) + " records its slot as " + std::to_string(record.Slot);
    }
    // For the first record previous is still 0, which agrees with how the oldest was chosen.
    if (record.Prev != previous) {
      return Ref(ref) + " has Prev " + Ref(record.Prev) + " after " + Ref(previous);
    }
    if (++length > liveCount) break;
    previous = ref;
    ref = record.Next;
  }
  // A shorter walk means that some slot which is not free cannot be reached from the oldest
  // record.
  if (length != liveCount) {
    return "the live list from " + Ref(static_cast<uint32_t>(oldest) + 1) + " holds " +
           (length > liveCount ? "more than " + std::to_string(liveCount)
                               : std::to_string(length)) +
           " records, the live count is " + std::to_string(liveCount);
  }
  return std::nullopt;
}

}  // namespace skarrow::testing
