// The keys the game knows, by their own names, and a set of them held down.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform {

// Every key a back end reports; a key of the keyboard that has no name here is not reported.
// Replay files store a key by its place in this list: a new key goes at its end.
enum class Key : uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Enter, Space, Tab, Backspace, Minus, Equals, Comma, Period, Slash,
  Up, Down, Left, Right,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Pause,
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Pause) + 1;

// Keys held down.
class KeySet {
 public:
  KeySet() = default;
  KeySet(std::initializer_list<Key> keys) {
    for (const Key key : keys) Set(key, true);
  }
  bool Down(Key key) const { return held_.test(static_cast<size_t>(key)); }
  void Set(Key key, bool down) { held_.set(static_cast<size_t>(key), down); }
  bool Any() const { return held_.any(); }
  // True when a key of this set is also in the other.
  bool Overlaps(const KeySet& other) const { return (held_ & other.held_).any(); }
  // This set without the keys of the other.
  KeySet Without(const KeySet& other) const {
    KeySet rest;
    rest.held_ = held_ & ~other.held_;
    return rest;
  }
  bool operator==(const KeySet&) const = default;

 private:
  std::bitset<kKeyCount> held_;
};

// A key's name as SDL's key names have it ("Q", "Left Alt", "F1", "Up", "Escape"): the names a
// player writes in a settings file and reads in the help.
std::string_view KeyName(Key key);
// The key of a name, in any mix of upper and lower case; none for a name the game does not know.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace platform
