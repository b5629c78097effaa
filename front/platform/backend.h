// The back-end interface: what a machine must supply under the shared platform code.
// A back end owns the window, the event source, the presenter, the clock, the screen, the cursor,
// the message box, standard error and the random override; everything else is shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/keys.h"

namespace platform {

enum class MouseButton { Left, Right };

// One input or window event as the back end saw it.
struct BackendEvent {
  enum class Kind {
    KeyDown,
    KeyUp,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    FocusLost,
    FocusGained,
    DisplayLost,
    DisplayRegained,
    Paint,
    Close,
  };
  Kind Type = Kind::Paint;
  platform::Key Key = platform::Key::A;  // key events
  bool Repeat = false;   // key down sent by auto-repeat
  int32_t Dx = 0;        // mouse movement
  int32_t Dy = 0;
  MouseButton Button = MouseButton::Left;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Opens the display, once; throws RuntimeError when there is none to show the game on. Both
  // return early with DisplayConnectionFailure() set when the connection fails on the way.
  virtual void OpenDisplay() {}
  virtual void ShowWindow() = 0;
  // Moves every pending event into events, in the order they happened.
  virtual void PollEvents(std::vector<BackendEvent>& events) = 0;
  // Shows width x height pixels (blue, green, red, spare words, unpadded rows).
  virtual void Present(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) = 0;
  virtual uint32_t Milliseconds() = 0;
  // Gives up the processor for about ms milliseconds of the same clock.
  virtual void Sleep(uint32_t ms) = 0;
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;
  virtual void PlaceCursor(int32_t x, int32_t y) = 0;
  // Relative motion with the system cursor hidden while captured.
  virtual void SetMouseCaptured(bool captured) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // One line of text on the program's standard error; the line feed is added. False, with
  // errno set, when it could not be written.
  virtual bool WriteErrorLine(const std::string& text) = 0;
  virtual std::string ProgramFolder() = 0;

  // True once a signal has asked the program to stop, until the next PollEvents hands that on
  // as a Close. May be asked from any thread.
  virtual bool StopRequested() { return false; }
  // True while the window has the input focus.
  virtual bool HasFocus() = 0;
  // Shows the game on the whole desktop, borderless, or in a resizable window of its first
  // size; the picture keeps its scaling rules in either. Nothing when it is there already.
  virtual void SetWholeDesktop(bool whole) = 0;
  virtual bool WholeDesktop() = 0;
  // The window's size in screen pixels; 0 x 0 when it is not known.
  virtual void WindowSize(int32_t& width, int32_t& height) {
    width = height = 0;
  }
  // True while the display cannot be drawn on (window minimised or hidden).
  virtual bool DisplayLost() = 0;
  // Empty while the connection to the display is usable; else, for good, what made it unusable
  // (the display server gone, the window destroyed by another program), in words.
  virtual std::string DisplayConnectionFailure() { return {}; }

  // The sound device, pulling from source until the returned output is destroyed. By default
  // there is none, and nothing to say about it.
  virtual AudioOpening OpenAudio(AudioSource& /*source*/) { return {}; }

  // A value replacing the built-in random generator, or none to use it.
  virtual std::optional<float> ScriptedRandom() { return std::nullopt; }
  // A status the named operation must fail with, or 0. Lets tests inject failures.
  virtual int32_t InjectedFailure(std::string_view /*operation*/) { return 0; }
};

}  // namespace platform
