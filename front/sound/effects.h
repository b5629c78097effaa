// Sound effects: every sound the game makes, synthesised once at start-up from tones and
// noise, the same samples every run. Mono, at the platform's rate, within [-1, 1].
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace skarrow::sound {

enum class Effect : uint8_t {
  Burst,      // the weapon fires
  Crater,     // a few shells blow up
  BigCrater,  // many at once
  Jump,
  Landing,
  Tick,       // the volume changed
  // Loops, played while their control is held (or the fountain runs).
  Dig,
  Build,
  Push,
  Fountain,
};
inline constexpr size_t kEffectCount = 10;
inline constexpr Effect kFirstLoop = Effect::Dig;
inline constexpr size_t kLoopCount = kEffectCount - static_cast<size_t>(kFirstLoop);

constexpr size_t Index(Effect effect) { return static_cast<size_t>(effect); }

using EffectBank = std::array<std::vector<float>, kEffectCount>;

// All the effects; the loops join their ends without a click.
EffectBank SynthesizeEffects();

}  // namespace skarrow::sound
