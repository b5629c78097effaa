// The sound's keys, by set-1 scan code, in one table that key bindings can take over: minus
// and the keypad's minus turn the volume down, equals (the plus key) and the keypad's plus turn
// it up, M mutes and unmutes. Each acts once a press.
#pragma once

#include <array>
#include <cstdint>

namespace skarrow::sound {

enum class SoundControl { Quieter, Louder, Mute };

struct SoundKey {
  int32_t ScanCode;
  SoundControl Control;
};

inline constexpr std::array<SoundKey, 5> kSoundKeys = {{
    {0x0C, SoundControl::Quieter},  // -
    {0x4A, SoundControl::Quieter},  // keypad -
    {0x0D, SoundControl::Louder},   // = and +
    {0x4E, SoundControl::Louder},   // keypad +
    {0x32, SoundControl::Mute},     // M
}};

inline constexpr int32_t kVolumeStep = 10;  // of 100

}  // namespace skarrow::sound
