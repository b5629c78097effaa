// SDL's events in the game's words: keys, the mouse, controllers (opened when plugged in,
// closed when pulled out) and the window.
#include "platform/sdl/events.h"

#include <SDL.h>

#include <optional>

#include "platform/sdl/keys.h"

namespace platform::sdl {

namespace {

// A controller's buttons and axes are numbered as SDL numbers them.
static_assert(static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
// Translate casts SDL's numbers straight to these enums, so a shift in the numbering has to stop
// the build here.
static_assert(static_cast<int>(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

// Minimised and hidden both count as a lost display, restored and shown as a regained one. Other
// window events, such as a move or a resize, give nullopt and are dropped.
std::optional<BackendEvent> TranslateWindowEvent(uint8_t windowEvent) {
  using Kind = BackendEvent::Kind;
  BackendEvent event;
  switch (windowEvent) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: event.Type = Kind::FocusGained; return event;
    case SDL_WINDOWEVENT_FOCUS_LOST: event.Type = Kind::FocusLost; return event;
    case SDL_WINDOWEVENT_EXPOSED: event.Type = Kind::Paint; return event;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: event.Type = Kind::DisplayLost; return event;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: event.Type = Kind::DisplayRegained; return event;
    case SDL_WINDOWEVENT_CLOSE: event.Type = Kind::Close; return event;
    default: return std::nullopt;
  }
}

// Turns one SDL event into at most one of the game's, setting only the fields that belong to its
// kind, so a reader must look at Type first. Nullopt means the game has no use for the event.
std::optional<BackendEvent> Translate(const SDL_Event& sdlEvent) {
  using Kind = BackendEvent::Kind;
  BackendEvent event;
  switch (sdlEvent.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const std::optional<Key> key = sdl::ToKey(sdlEvent.key.keysym.scancode);
      if (!key) return std::nullopt;
      event.Type = sdlEvent.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
      event.Key = *key;
      // A key held down sends further KeyDown events with Repeat set, so a new press is a KeyDown
      // without it.
      event.Repeat = sdlEvent.key.repeat != 0;
      return event;
    }
    case SDL_MOUSEMOTION:
      event.Type = Kind::MouseMove;
      // The movement since the last motion event, not a position in the window.
      event.Dx = sdlEvent.motion.xrel;
      event.Dy = sdlEvent.motion.yrel;
      return event;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (sdlEvent.button.button != SDL_BUTTON_LEFT && sdlEvent.button.button != SDL_BUTTON_RIGHT) {
        return std::nullopt;
      }
      event.Type =
          sdlEvent.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseButtonDown : Kind::MouseButtonUp;
      event.Button =
          sdlEvent.button.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right;
      return event;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Checked before the cast: SDL numbers extra buttons, such as paddles, after the d-pad's
      // right, and PadButton is only matched to SDL's numbers up to there.
      if (sdlEvent.cbutton.button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) return std::nullopt;
      event.Type =
          sdlEvent.type == SDL_CONTROLLERBUTTONDOWN ? Kind::PadButtonDown : Kind::PadButtonUp;
      // SDL's instance id, the same number the axis and removal events carry, so a controller's
      // events can be matched to each other.
      event.Pad = sdlEvent.cbutton.which;
      event.PadControl = static_cast<PadButton>(sdlEvent.cbutton.button);
      return event;
    case SDL_CONTROLLERAXISMOTION:
      if (sdlEvent.caxis.axis >= kPadAxisCount) return std::nullopt;
      event.Type = Kind::PadAxisMotion;
      event.Pad = sdlEvent.caxis.which;
      event.Axis = static_cast<PadAxis>(sdlEvent.caxis.axis);
      event.AxisValue = sdlEvent.caxis.value;
      return event;
    case SDL_CONTROLLERDEVICEREMOVED:
      event.Type = Kind::PadRemoved;
      event.Pad = sdlEvent.cdevice.which;
      return event;
    // SDL by default also sends SDL_QUIT when its last window is closed, so one click on the close
    // button can arrive as two Close events.
    case SDL_QUIT: event.Type = Kind::Close; return event;
    case SDL_WINDOWEVENT: return TranslateWindowEvent(sdlEvent.window.event);
    default: return std::nullopt;
  }
}

}  // namespace

// An added controller is opened but puts nothing in events, while a removed one is closed and also
// reported as PadRemoved. Events are appended, so the list keeps the order of the calls.
void TakeEvent(const SDL_Event& sdlEvent, std::vector<BackendEvent>& events) {
  // A controller is heard from once it is opened; one pulled out is closed.
  if (sdlEvent.type == SDL_CONTROLLERDEVICEADDED) SDL_GameControllerOpen(sdlEvent.cdevice.which);
  if (sdlEvent.type == SDL_CONTROLLERDEVICEREMOVED) {
    // For a removal, which is an instance id and has to be looked up; for an addition it is a
    // device index, which SDL_GameControllerOpen takes directly.
    SDL_GameControllerClose(SDL_GameControllerFromInstanceID(sdlEvent.cdevice.which));
  }
  if (const std::optional<BackendEvent> event = Translate(sdlEvent)) events.push_back(*event);
}

}  // namespace platform::sdl
