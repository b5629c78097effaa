// The per-frame checks. How long a force lives, counted at the end of frame j:
// - a force inserted during a step is pending until the next step makes it active, and
//   ReturnForcesUsed counts active forces only;
// - each step first ages the active forces (a life that reaches 0 ends the force), then makes
//   the pending ones active;
// - the push key's force (life 1) is inserted before frame j's step, so it counts at the end of
//   frame j only; an impact's force (life 4) inserted in step k counts at the ends of frames
//   k + 1 to k + 4.
// So the count is the gravity force, the push of frame j and the impacts of steps j - 4 to j - 1.
// Every impact ends its particle in the same step, so those impacts are at most the explosive
// particles that died in those steps, and at least those that died before their life ran out.
#include "frame_checks.h"

#include <cstdio>
#include <cstring>

namespace skarrow::testing {

namespace {

constexpr int32_t kPermanentForces = 1;  // gravity, the program's one force that never expires
constexpr int32_t kWeaponLife = 400;     // a weapon particle's life when it is fired

}  // namespace

FrameChecks::FrameChecks(State& state) : state_(state), seen_(kPoolCapacity) {}

std::optional<std::string> FrameChecks::AfterFrame() {
  const int32_t live = state_.Game.ReturnParticlesUsed();
  if (auto fault = pool_.Check(state_.Emitters.Pool, state_.Emitters.FreeSlots, live)) {
    return "particle pool: " + *fault;
  }
  if (auto fault = CheckForces()) return "forces: " + *fault;
  CountChanges();
  pushNextFrame_ = state_.Controls.Push;
  return std::nullopt;
}

std::optional<std::string> FrameChecks::CheckForces() {
  const int32_t forces = state_.Game.ReturnForcesUsed();
  int32_t least = kPermanentForces + (pushNextFrame_ ? 1 : 0);
  int32_t most = least;
  for (int k = 0; k < kImpactSteps; ++k) {
    least += impacts_[k];
    most += deaths_[k];
  }
  if (forces < least || forces > most) {
    return std::to_string(forces) + " in use, expected " + std::to_string(least) + " to " +
           std::to_string(most) + " (gravity, " + (pushNextFrame_ ? "the push" : "no push") +
           " and the impacts of the last " + std::to_string(kImpactSteps) + " steps)";
  }
  return std::nullopt;
}

// A particle of the last check survived the step when its slot is still live with one life
// less; a slot taken again in this frame holds a particle fired (life 400) or sprayed (life
// 1000 or more), never one step older than anything of the last check.
void FrameChecks::CountChanges() {
  int32_t died = 0;
  int32_t impacted = 0;
  for (int32_t slot = 0; slot < kPoolCapacity; ++slot) {
    const Particle& record = state_.Emitters.Pool[slot];
    SlotSeen& seen = seen_[slot];
    const bool live = pool_.Live(slot);
    const bool survived = seen.Live && live && record.Life == seen.Life - 1;
    if (seen.Live && seen.Explosive && !survived) {
      ++died;
      if (seen.Life > 1) ++impacted;
    }
    if (live && !survived && record.Life == kWeaponLife) ++particlesFired_;
    seen = SlotSeen{live, live && record.Explosive == 1, record.Life};
  }
  std::memmove(&deaths_[1], &deaths_[0], sizeof deaths_ - sizeof deaths_[0]);
  std::memmove(&impacts_[1], &impacts_[0], sizeof impacts_ - sizeof impacts_[0]);
  deaths_[0] = died;
  impacts_[0] = impacted;
  craters_ += impacted;
}

}  // namespace skarrow::testing
