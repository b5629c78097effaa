// The keys the game knows, by their own names, and a set of them held down.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace platform {

// Every key a back end reports; a key of the keyboard that has no name here is not reported.
enum class Key : uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Escape, Enter, Space, Tab, Backspace, Minus, Equals, Comma, Period, Slash,
  Up, Down, Left, Right,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::RightAlt) + 1;

// Keys held down.
class KeySet {
 public:
  bool Down(Key key) const { return held_.test(static_cast<size_t>(key)); }
  void Set(Key key, bool down) { held_.set(static_cast<size_t>(key), down); }
  bool Any() const { return held_.any(); }
  bool operator==(const KeySet&) const = default;

 private:
  std::bitset<kKeyCount> held_;
};

}  // namespace platform
