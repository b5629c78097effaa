// A game controller's controls by their place on the pad, as SDL's controller database lays
// every known controller out, and a set of them held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform {

// The buttons first, in SDL's order (South is A on most pads, Cross on others); then the
// trigger and stick directions, held while pushed past their dead zone.
enum class PadButton : uint8_t {
  South, East, West, North, Back, Guide, Start, LeftStickPress, RightStickPress,
  LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
  LeftTrigger, RightTrigger, LeftStickLeft, LeftStickRight, LeftStickUp, LeftStickDown,
};
inline constexpr size_t kPadButtonCount = static_cast<size_t>(PadButton::LeftStickDown) + 1;

// The axes in SDL's order: the sticks from -32768 to 32767 (right and down positive), the
// triggers from 0 to 32767.
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr size_t kPadAxisCount = static_cast<size_t>(PadAxis::RightTrigger) + 1;

class PadSet {
 public:
  constexpr PadSet() = default;
  constexpr PadSet(std::initializer_list<PadButton> buttons) {
    for (const PadButton button : buttons) Set(button, true);
  }
  constexpr bool Down(PadButton button) const { return (bits_ & Bit(button)) != 0; }
  constexpr void Set(PadButton button, bool down) {
    bits_ = down ? bits_ | Bit(button) : bits_ & ~Bit(button);
  }
  // True when a button of this set is also in the other.
  constexpr bool Overlaps(PadSet other) const { return (bits_ & other.bits_) != 0; }
  constexpr PadSet operator|(PadSet other) const { return PadSet(bits_ | other.bits_); }
  // This set without the buttons of the other.
  constexpr PadSet Without(PadSet other) const { return PadSet(bits_ & ~other.bits_); }
  constexpr bool operator==(const PadSet&) const = default;

 private:
  constexpr explicit PadSet(uint32_t bits) : bits_(bits) {}
  static constexpr uint32_t Bit(PadButton button) { return 1U << static_cast<uint32_t>(button); }
  uint32_t bits_ = 0;
};

// A button's name as a player writes it in a settings file and reads it in the help: its place
// on the pad ("South", "LeftShoulder", "DPadUp", "LeftTrigger", "LeftStickLeft").
std::string_view PadButtonName(PadButton button);
// The button of a name, in any mix of upper and lower case; none for a name the game does not
// know.
std::optional<PadButton> PadButtonFromName(std::string_view name);

}  // namespace platform
