// Random play: a seeded player at the keyboard and the mouse, scheduled one frame at a time on
// the headless back end, with the focus and the display lost and regained now and then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program.h"

namespace skarrow::testing {

// The build's default terrain, the generator's own copy (never the program folder's black.bmp).
std::vector<uint8_t> DefaultTerrain();

// The generator of the play's choices (SplitMix64): the same seed gives the same play.
class PlayRandom {
 public:
  explicit PlayRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  bool Chance(double probability);
  // Uniform in [low, high].
  int32_t Between(int32_t low, int32_t high);

 private:
  uint64_t state_;
};

class RandomPlay {
 public:
  explicit RandomPlay(uint64_t seed);

  // Schedules the coming frame's input for the frame's first pump. The quit key is never
  // pressed and the window is never closed.
  void BeforeFrame(Program& program);
  // Lets go of every key and button and gives the focus back; from then on BeforeFrame adds
  // nothing. Quit then presses the quit key.
  void LetGo(Program& program);
  void Quit(Program& program);

  int64_t FocusLosses() const { return focusLosses_; }
  int64_t DisplayLosses() const { return displayLosses_; }

 private:
  // A key or a mouse button that is pressed now and then and held for a while.
  struct Control {
    bool IsKey;
    platform::Key Key;            // when IsKey
    platform::MouseButton Button;  // otherwise
    double PressChance;
    int32_t MinFrames, MaxFrames;
    // A toggle whose flag is set is pressed with this chance instead.
    const bool Controls::*Toggled = nullptr;
    double PressChanceWhileSet = 0;
    int32_t FramesLeft = 0;  // held while > 0
  };

  void Press(Program& program, Control& control, uint32_t at);
  void Release(Program& program, Control& control, uint32_t at);
  void MoveMouse(Program& program, uint32_t at);
  void LoseFocusOrDisplay(Program& program, uint32_t at);

  PlayRandom random_;
  std::vector<Control> controls_;
  // Where the cursor heads, relative to the player; it wanders.
  int32_t aimOffsetX_ = 0, aimOffsetY_ = 0;
  int32_t unfocusedFrames_ = 0;  // the focus is away while > 0
  uint32_t displayBackAt_ = 0;   // a loss is under way until this time
  bool lettingGo_ = false;
  int64_t focusLosses_ = 0;
  int64_t displayLosses_ = 0;
};

}  // namespace skarrow::testing
