// Shells: the weapon's particles, followed from the step they are fired to the one they blow up.
#include "shells.h"

namespace skarrow::sound {

Shells::Shells() { shells_.reserve(1024); }

void Shells::Fired(std::span<const int32_t> freeSlots, std::span<const Particle> pool,
                   int32_t liveBefore, int32_t liveAfter) {
  for (int32_t entry = liveBefore; entry < liveAfter; ++entry) {
    if (entry < 0 || static_cast<size_t>(entry) >= freeSlots.size()) continue;
    const int32_t slot = freeSlots[static_cast<size_t>(entry)];
    if (slot < 0 || static_cast<size_t>(slot) >= pool.size()) continue;
    const Particle& shell = pool[static_cast<size_t>(slot)];
    if (shell.Explosive == 1 && shell.Life > 0) shells_.push_back(Shell{slot, shell.Life - 1});
  }
}

Shells::Blasts Shells::AfterStep(std::span<const Particle> pool) {
  Blasts blasts;
  double sumX = 0;
  size_t kept = 0;
  for (const Shell& shell : shells_) {
    const Particle& record = pool[static_cast<size_t>(shell.Slot)];
    if (shell.Life > 0 && record.Life == shell.Life) {
      shells_[kept++] = Shell{shell.Slot, shell.Life - 1};
    } else if (shell.Life > 0 && record.Life == 0) {
      ++blasts.Count;
      sumX += record.X;
    }
    // Otherwise it died of age, or its record changed hands: it is let go silently.
  }
  shells_.resize(kept);
  if (blasts.Count > 0) blasts.MeanX = static_cast<float>(sumX / blasts.Count);
  return blasts;
}

}  // namespace skarrow::sound
