// The keys' names, as SDL's key names spell them, so that a player's settings read as SDL's
// documentation and other games' files do.
#include "platform/keys.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

// By Key's order.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",     "B",     "C",       "D",         "E",        "F",           "G",
    "H",     "I",     "J",       "K",         "L",        "M",           "N",
    "O",     "P",     "Q",       "R",         "S",        "T",           "U",
    "V",     "W",     "X",       "Y",         "Z",        "0",           "1",
    "2",     "3",     "4",       "5",         "6",        "7",           "8",
    "9",     "F1",    "F2",      "F3",        "F4",       "F5",          "F6",
    "F7",    "F8",    "F9",      "F10",       "F11",      "F12",         "Escape",
    "Return", "Space", "Tab",    "Backspace", "-",        "=",           ",",
    ".",     "/",     "Up",      "Down",      "Left",     "Right",       "Left Shift",
    "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt",   "Pause",
};

// Compares byte by byte without regard to case. The sizes must match first, so "F1" does not match
// "F10"; spaces count, so "leftalt" is not "Left Alt".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The key indexes the table unchecked, so it must be below kKeyCount. The view points at a string
// literal and stays valid.
std::string_view KeyName(Key key) { return kNames[static_cast<size_t>(key)]; }

std::optional<Key> KeyFromName(std::string_view name) {
  for (size_t i = 0; i < kKeyCount; ++i) {
    // The place in the table is the key's value: "escape" matches entry 48, which is Key::Escape.
    // Key::Enter is found as "Return", not "Enter".
    if (SameLetters(kNames[i], name)) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace platform
