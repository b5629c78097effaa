// Random play: the controls' habits, the wandering cursor, the lost focus and display.
#include "random_play.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>


namespace skarrow::testing {

namespace {

using platform::MouseButton;

constexpr double kRepeatChance = 0.05;        // an auto-repeat of a held key, a frame
constexpr double kFocusLossChance = 0.002;    // a frame
constexpr double kDisplayLossChance = 0.001;  // a frame
constexpr double kPaintChance = 0.002;        // a frame
constexpr int32_t kMaxMouseStep = 30;         // pixels an item

}  // namespace

std::vector<uint8_t> DefaultTerrain() {
  std::ifstream in(SKARROW_TERRAIN, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error(std::string("no terrain at ") + SKARROW_TERRAIN);
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

uint64_t PlayRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

bool PlayRandom::Chance(double probability) {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53 < probability;
}

int32_t PlayRandom::Between(int32_t low, int32_t high) {
  const auto span = static_cast<uint64_t>(int64_t{high} - low + 1);
  return static_cast<int32_t>(low + static_cast<int64_t>(Next() % span));
}

RandomPlay::RandomPlay(uint64_t seed) : random_(seed) {
  // Walks and fire last long, jumps and toggles are taps; the toggles are rare. Digging,
  // building and the whole-terrain refresh (C) copy the whole terrain every frame they are on,
  // the dearest step of a frame, so they come in short bursts: once the refresh is on, C is
  // soon tapped again.
  using platform::Key;
  controls_ = {
      {true, Key::G, {}, 0.03, 10, 120},                            // walk right
      {true, Key::D, {}, 0.03, 10, 120},                            // walk left
      {true, Key::LeftAlt, {}, 0.02, 1, 4},                         // jump
      {true, Key::R, {}, 0.03, 1, 15},                              // aim up
      {true, Key::F, {}, 0.03, 1, 15},                              // aim down
      {true, Key::LeftCtrl, {}, 0.04, 1, 60},                       // fire
      {true, Key::Space, {}, 0.01, 1, 30},                          // push
      {true, Key::V, {}, 0.002, 1, 1},                              // vertical sync
      {true, Key::C, {}, 0.002, 1, 2, &Controls::RefreshAlways, 0.1},  // whole-terrain refresh
      {true, Key::B, {}, 0.003, 1, 2},                              // inert shots
      {false, {}, MouseButton::Left, 0.003, 1, 20},                 // dig
      {false, {}, MouseButton::Right, 0.002, 1, 20},                // build
  };
}

void RandomPlay::Press(Program& program, Control& control, uint32_t at) {
  control.FramesLeft = random_.Between(control.MinFrames, control.MaxFrames);
  if (control.IsKey) {
    program.Machine().KeyDown(at, control.Key);
  } else {
    program.Machine().MouseButtonDown(at, control.Button);
  }
}

void RandomPlay::Release(Program& program, Control& control, uint32_t at) {
  control.FramesLeft = 0;
  if (control.IsKey) {
    program.Machine().KeyUp(at, control.Key);
  } else {
    program.Machine().MouseButtonUp(at, control.Button);
  }
}

// The cursor heads for a point near the player that wanders about the view, with some jitter;
// the program smooths what it is given.
void RandomPlay::MoveMouse(Program& program, uint32_t at) {
  const State& s = program.Shared();
  aimOffsetX_ = std::clamp(aimOffsetX_ + random_.Between(-8, 8), -200, 200);
  aimOffsetY_ = std::clamp(aimOffsetY_ + random_.Between(-6, 6), -150, 150);
  auto step = [&](float cursor, float player, int32_t offset) {
    const auto toward = static_cast<int32_t>((player + static_cast<float>(offset) - cursor) / 4);
    return std::clamp(toward + random_.Between(-3, 3), -kMaxMouseStep, kMaxMouseStep);
  };
  // Apart, so that the draws come in the same order whatever order a compiler gives arguments.
  const int32_t dx = step(s.Controls.CursorX, s.Player.X, aimOffsetX_);
  const int32_t dy = step(s.Controls.CursorY, s.Player.Y, aimOffsetY_);
  program.Machine().MouseMove(at, dx, dy);
}

// One loss at a time: the focus goes for up to 60 frames, the display for up to 40 pumps.
void RandomPlay::LoseFocusOrDisplay(Program& program, uint32_t at) {
  auto& machine = program.Machine();
  if (unfocusedFrames_ > 0 && --unfocusedFrames_ == 0) machine.FocusGained(at);
  if (unfocusedFrames_ == 0 && random_.Chance(kFocusLossChance)) {
    machine.FocusLost(at);
    unfocusedFrames_ = random_.Between(1, 60);
    ++focusLosses_;
  }
  if (at > displayBackAt_ && random_.Chance(kDisplayLossChance)) {
    displayBackAt_ = at + static_cast<uint32_t>(random_.Between(1, 40));
    machine.DisplayLostAt(at);
    machine.DisplayRegainedAt(displayBackAt_);
    ++displayLosses_;
  }
}

void RandomPlay::BeforeFrame(Program& program) {
  if (lettingGo_) return;
  const uint32_t at = program.Now() + 1;
  for (Control& control : controls_) {
    if (control.FramesLeft > 0) {
      if (--control.FramesLeft == 0) {
        Release(program, control, at);
      } else if (control.IsKey && random_.Chance(kRepeatChance)) {
        program.Machine().KeyRepeat(at, control.Key);
      }
      continue;
    }
    const bool set = control.Toggled && program.Shared().Controls.*control.Toggled;
    if (random_.Chance(set ? control.PressChanceWhileSet : control.PressChance)) {
      Press(program, control, at);
    }
  }
  MoveMouse(program, at);
  LoseFocusOrDisplay(program, at);
  if (random_.Chance(kPaintChance)) program.Machine().Paint(at);
}

void RandomPlay::LetGo(Program& program) {
  const uint32_t at = program.Now() + 1;
  for (Control& control : controls_) {
    if (control.FramesLeft > 0) Release(program, control, at);
  }
  if (unfocusedFrames_ > 0) {
    program.Machine().FocusGained(at);
    unfocusedFrames_ = 0;
  }
  lettingGo_ = true;
}

void RandomPlay::Quit(Program& program) { program.Machine().KeyDown(program.Now() + 1, platform::Key::Q); }

}  // namespace skarrow::testing
