// Options: the command line, read into the settings of one run before anything starts.
// Without options every setting is the program's built-in one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"

namespace skarrow {

struct Options {
  std::string TerrainFile = {}; // empty: black.bmp in the program's folder
  std::string LogFile = {};     // empty: Error.log in the program's folder; "-": standard error
  int32_t FramesPerSecond = 0;  // at most this many frames a second; 0 for no limit
  bool Windowed = false;        // a resizable window instead of the whole desktop
  int32_t WindowWidth = 0;      // the window's first size; 0 x 0 lets the back end choose
  int32_t WindowHeight = 0;
  std::string SaveFolder = {};  // screenshots and saved terrains; empty: none can be saved
  std::string ConfigFile = {};  // the settings file read before the command line; empty: none
  bool Vsync = false;           // waiting for the vertical sync from the first frame
  Bindings Keys = DefaultBindings();
  PadBindings Pad = DefaultPadBindings();
  std::string RecordFile = {};  // record the run into this replay file
  std::string ReplayFile = {};  // play this replay back instead of the player's input
  bool Verify = false;          // with ReplayFile: check it without a window and end
  bool DrawFrames = true;       // false: no frame is drawn or shown (a verification)
  int32_t Volume = 80;          // of the sound, 0 to 100
  bool Muted = false;           // the sound starts muted
  bool FountainSound = true;    // the fountain's soft hiss
};

inline constexpr int32_t kMaxFramesPerSecond = 1000;  // the clock counts milliseconds
inline constexpr int32_t kMinWindowSide = 64;
inline constexpr int32_t kMaxWindowSide = 16384;
inline constexpr int32_t kMaxVolume = 100;

// What the command line asks for. For Failed, Message is one line naming the bad option or
// value, to be shown with the usage.
struct CommandLine {
  enum class Action { Run, Help, Version, Failed };
  Action What = Action::Run;
  Options Settings;
  std::string Message;
};

// Reads the arguments after the program's name over base (a settings file's values). Each
// option may also be written --name=value; an option given twice takes its last value. Help and
// Version only when every argument is valid; the first of --help and --version decides which.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, Options base = {});

// The usage text, several lines, each ended by a line feed, for the program called program.
std::string Usage(std::string_view program = "Skarrow");

// Where the run's files go, as the help names them.
struct FilePlaces {
  std::string Log;
  std::string SaveFolder;
};
// The answer to --help: the usage, the controls of these keys and controller buttons, and the
// places of the files.
std::string Help(std::string_view program, const Bindings& keys, const PadBindings& pad,
                 const FilePlaces& places);

}  // namespace skarrow
