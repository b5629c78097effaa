// The controller's buttons by name: their place on the pad, one word each, as a player reads
// them off the controller and writes them in a settings file.
#include "platform/pad.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

namespace {

// By PadButton's order.
constexpr std::array<std::string_view, kPadButtonCount> kNames = {
    "South",        "East",          "West",          "North",         "Back",
    "Guide",        "Start",         "LeftStick",     "RightStick",    "LeftShoulder",
    "RightShoulder", "DPadUp",       "DPadDown",      "DPadLeft",      "DPadRight",
    "LeftTrigger",  "RightTrigger",  "LeftStickLeft", "LeftStickRight", "LeftStickUp",
    "LeftStickDown",
};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string_view PadButtonName(PadButton button) { return kNames[static_cast<size_t>(button)]; }

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  for (size_t i = 0; i < kPadButtonCount; ++i) {
    if (std::ranges::equal(kNames[i], name, {}, Lower, Lower)) return static_cast<PadButton>(i);
  }
  return std::nullopt;
}

}  // namespace platform
