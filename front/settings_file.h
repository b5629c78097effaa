// Settings file: the player's settings, `name = value` lines with `#` comments, read into the
// run's options before the command line (which overrides them), and the lines that the game
// writes back at quit with what the player changed while playing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options.h"

namespace skarrow {

inline constexpr size_t kMaxSettingsBytes = 64 * 1024;
inline constexpr std::string_view kBindPrefix = "bind.";  // the keys of an action
inline constexpr std::string_view kPadPrefix = "pad.";    // the controller's buttons of an action
inline constexpr size_t kMaxSettingsLine = 1000;

// What a settings file says. Error, when not empty, is the first bad line as "LINE: what is
// wrong"; Warnings, one for each line whose name the game does not know.
struct SettingsRead {
  Options Settings;
  std::vector<std::string> Warnings;
  std::string Error;
};

// The file's text over base: every known name replaces base's value. A line is a comment
// (its first non-blank character '#'), blank, or `name = value` with blanks around either;
// the last of a repeated name counts. home expands a value's leading "~/" (none: left as it is).
SettingsRead ParseSettings(std::string_view text, Options base, const char* home);

// The settings file at path over base; a missing file reads as DefaultSettingsText and, when
// make, is made with it. Error is the file's refusal in words ("PATH: why") or its first bad line
// ("PATH:LINE: what is wrong"); the warnings are "PATH:LINE: ...".
SettingsRead ReadSettingsFile(const std::string& path, bool make, Options base, const char* home);

// A new settings file: every name with its default and a comment saying what it does. Each
// commented setting line, with its "# " taken off, is a valid line that sets what it shows.
std::string DefaultSettingsText();

// What the player changed while playing, as settings lines' values: vsync, the window, and
// the sound's volume and mute.
struct PlayedChoices {
  bool Vsync = false;
  bool Windowed = false;
  int32_t WindowWidth = 0, WindowHeight = 0;  // the window's size; 0 x 0 when not known
  int32_t Volume = 80;                         // 0 to 100
  bool Muted = false;
};
// The names and values that differ between the start of the run and its end.
std::vector<std::pair<std::string, std::string>> ChangedSettings(const PlayedChoices& start,
                                                                 const PlayedChoices& end);
// The text with each name's last line given its new value, and a line appended for a name the
// text does not have; every other line, comments included, stays as it was.
std::string WithSettings(std::string_view text,
                         const std::vector<std::pair<std::string, std::string>>& values);

// Writes what changed between start and end into the settings file at path as it is now,
// atomically, keeping its other lines; a file gone meanwhile is made anew. Empty, or why the
// file cannot be written.
std::string WriteBackSettings(const std::string& path, const PlayedChoices& start,
                              const PlayedChoices& end);

}  // namespace skarrow
