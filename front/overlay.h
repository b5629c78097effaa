// Overlay: owns the note that the game shows over its picture for a few seconds, and draws
// everything that lies over the picture of the world: the note, "PAUSED", the controls' help
// and, when the cursor is outside the view, its mark at the view's edge.
#pragma once

#include <cstdint>
#include <string>

#include "help_layout.h"
#include "input.h"
#include "platform/screen.h"

namespace skarrow {

inline constexpr uint32_t kNoteMilliseconds = 4000;
inline constexpr const char* kPausedText = "PAUSED";

struct Note {
  std::string Text;
  uint32_t Until = 0;  // the clock's milliseconds when it goes; shown while this lies ahead
};

// Shows text from now on for kNoteMilliseconds, in place of any note before it.
void ShowNote(Note& note, std::string text, uint32_t now);

// What lies over one frame's picture.
struct OverlayScene {
  const Controls& Input;
  const Note& Message;
  HelpCard& Help;  // the help's layout, kept from frame to frame
  uint32_t Now;
  int32_t ViewLeft, ViewTop;  // the view's top-left corner in the terrain
  int32_t ReadoutsBottom;     // the first row below the read-outs, which the help leaves alone
};

// Draws the overlay into the screen's frame, over the picture already drawn there, with the
// screen's read-out font. Leaves the text colour white.
void DrawOverlay(platform::Screen& screen, const OverlayScene& scene);

}  // namespace skarrow
