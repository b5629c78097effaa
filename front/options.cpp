// Options: the command line, read into the settings of one run before anything starts.
#include "options.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace skarrow {

namespace {

// A whole number written with digits only, within [low, high].
std::optional<int32_t> ParseNumber(std::string_view text, int32_t low, int32_t high) {
  // At most nine digits, so the value stays at or below 999999999 and the sum below cannot
  // overflow an int32_t. Leading zeros count too: 0000000080 has ten characters and is refused.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (const char digit : text) {
    // A sign, a space or a decimal point ends it here, so neither -5 nor +5 is a number.
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

struct Size {
  int32_t Width;
  int32_t Height;
};

// Splits at the first x and lets ParseNumber judge both sides. 800x600 is read as 800 and 600;
// 800x600x2 leaves 600x2 on the right, which is refused, as is the empty side of x600.
std::optional<Size> ParseSize(std::string_view text) {
  const size_t by = text.find('x');
  if (by == std::string_view::npos) return std::nullopt;
  const auto width = ParseNumber(text.substr(0, by), kMinWindowSide, kMaxWindowSide);
  const auto height = ParseNumber(text.substr(by + 1), kMinWindowSide, kMaxWindowSide);
  if (!width || !height) return std::nullopt;
  return Size{*width, *height};
}

// Appended in turn: g++ 12 warns falsely (-Wrestrict) on the inlined "'" + std::string(text).
std::string Quoted(std::string_view text) { return std::string("'").append(text).append("'"); }

// Reads one command line, once. Parse hands each argument to Option, which may take the one after
// it as a value; what is understood, or the failure, gathers in result_.
class Parser {
 public:
  // The settings start as base, so an option replaces only what it names and the rest of base
  // stays.
  Parser(const std::vector<std::string>& arguments, Options base) : arguments_(arguments) {
    result_.Settings = std::move(base);
  }

  // The whole line is read before --help or --version acts, so that a bad option anywhere in
  // it is reported; the first of the two counts.
  CommandLine Parse() {
    // The first failure ends the reading, so its message is the one reported. next_ moves on
    // before Option runs, so that Value and Window find the following argument there.
    while (next_ < arguments_.size() && result_.What != CommandLine::Action::Failed) {
      Option(arguments_[next_++]);
    }
    const Options& settings = result_.Settings;
    // These checks wait for the whole line because the options may come in either order. After a
    // failure they are skipped, which keeps its message, and --help together with a lone --verify
    // still shows the help.
    if (result_.What == CommandLine::Action::Run) {
      if (settings.Verify && settings.ReplayFile.empty()) {
        Fail("option '--verify' needs '--replay FILE'");
      } else if (!settings.RecordFile.empty() && !settings.ReplayFile.empty()) {
        Fail("options '--record' and '--replay' cannot be used together");
      }
    }
    return result_;
  }

 private:
  void Option(std::string_view argument) {
    std::string_view name = argument;
    std::optional<std::string_view> inlineValue;
    if (argument.starts_with("--")) {
      // Only the first = splits: --log=a=b gives the name --log and the value a=b. With --log= the
      // value is present but empty, which is not the same as having none.
      if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        inlineValue = argument.substr(equals + 1);
      }
    } else if (!argument.starts_with("-") || argument == "-") {
      // A lone - gets here only when no option took it as its value, as --log does.
      return Fail("unexpected argument " + Quoted(argument));
    }

    // The one short form. An = is looked for only after two dashes, so -h=1 stays whole and ends
    // as an unknown option.
    if (name == "-h") name = "--help";
    if (name == "--help" || name == "--version") {
      if (inlineValue) return Fail("option " + Quoted(name) + " takes no value");
      if (result_.What != CommandLine::Action::Run) return;
      result_.What = name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
    } else if (std::string* target = FileOption(name)) {
      const auto file = Value(name, inlineValue, "a file name");
      // Value has already recorded the failure.
      if (!file) return;
      // An empty name is refused because an empty setting means that none was given: without a log
      // file the log goes beside the program, without a replay file nothing is replayed.
      if (file->empty()) return Fail("option " + Quoted(name) + " needs a file name, not ''");
      *target = *file;
    } else if (name == "--verify") {
      if (inlineValue) return Fail("option '--verify' takes no value");
      result_.Settings.Verify = true;
    } else if (name == "--save-dir") {
      const auto folder = Value(name, inlineValue, "a folder");
      if (!folder) return;
      // An empty folder would look like no choice at all, and main would put the default folder in
      // its place.
      if (folder->empty()) return Fail("option '--save-dir' needs a folder, not ''");
      result_.Settings.SaveFolder = *folder;
    } else if (name == "--fps") {
      Number(name, inlineValue, "a number of frames a second", kMaxFramesPerSecond,
             result_.Settings.FramesPerSecond);
    } else if (name == "--volume") {
      Number(name, inlineValue, "a volume", kMaxVolume, result_.Settings.Volume);
    } else if (name == "--mute" || name == "--no-fountain-sound") {
      // The same comparison picks both the field and its value: --mute stores true in Muted,
      // --no-fountain-sound stores false in FountainSound.
      if (inlineValue) return Fail("option " + Quoted(name) + " takes no value");
      (name == "--mute" ? result_.Settings.Muted : result_.Settings.FountainSound) =
          name == "--mute";
    } else if (name == "--window") {
      Window(inlineValue);
    } else {
      Fail("unknown option " + Quoted(argument));
    }
  }

  // The setting that an option naming a file fills, or none.
  std::string* FileOption(std::string_view name) {
    // The pointer leads into result_, so Option writes the setting through it; nullptr sends
    // Option on to its remaining names.
    Options& settings = result_.Settings;
    if (name == "--terrain") return &settings.TerrainFile;
    if (name == "--log") return &settings.LogFile;
    if (name == "--record") return &settings.RecordFile;
    if (name == "--replay") return &settings.ReplayFile;
    if (name == "--config") return &settings.ConfigFile;
    return nullptr;
  }

  // The size is optional: taken from --window=WxH, or from the next argument unless that one
  // is an option.
  void Window(std::optional<std::string_view> inlineValue) {
    // In --window --mute the second argument is left for Parse to read. A word without a dash is
    // always taken as the size, and fails below if it is not one.
    if (!inlineValue && next_ < arguments_.size() && !arguments_[next_].starts_with("-")) {
      inlineValue = arguments_[next_++];
    }
    Options& settings = result_.Settings;
    settings.Windowed = true;
    // Zeros mean that no size was given. They also clear a size from base or from an earlier
    // --window, so the last one on the line decides alone.
    settings.WindowWidth = settings.WindowHeight = 0;
    if (!inlineValue) return;
    const std::optional<Size> size = ParseSize(*inlineValue);
    if (!size) {
      return Fail("option '--window' needs a size WIDTHxHEIGHT from " +
                  std::to_string(kMinWindowSide) + "x" + std::to_string(kMinWindowSide) +
                  " to " + std::to_string(kMaxWindowSide) + "x" +
                  std::to_string(kMaxWindowSide) + ", not " + Quoted(*inlineValue));
    }
    settings.WindowWidth = size->Width;
    settings.WindowHeight = size->Height;
  }

  // A whole number from 0 to highest as the option's value, into setting.
  void Number(std::string_view name, std::optional<std::string_view> inlineValue,
              const char* what, int32_t highest, int32_t& setting) {
    const auto text = Value(name, inlineValue, what);
    if (!text) return;
    // On a failure the setting keeps its earlier value, since it is written only after the range
    // check.
    const auto number = ParseNumber(*text, 0, highest);
    if (!number) {
      return Fail("option " + Quoted(name) + " needs a whole number from 0 to " +
                  std::to_string(highest) + ", not " + Quoted(*text));
    }
    setting = *number;
  }

  // The option's value: after its '=', or the next argument.
  std::optional<std::string> Value(std::string_view name,
                                   std::optional<std::string_view> inlineValue,
                                   const char* what) {
    if (inlineValue) return std::string(*inlineValue);
    // Unlike Window, this takes the next argument even when it starts with a dash; --log - depends
    // on that.
    if (next_ < arguments_.size()) return arguments_[next_++];
    Fail("option " + Quoted(name) + " needs " + what);
    return std::nullopt;
  }

  // Throws nothing: callers return at once and the loop in Parse sees the action and stops.
  void Fail(std::string message) {
    result_.What = CommandLine::Action::Failed;
    result_.Message = std::move(message);
  }

  // Held by reference, and the string views in Option point into it, so the vector must outlive
  // the parser and stay unchanged.
  const std::vector<std::string>& arguments_;
  size_t next_ = 0;
  CommandLine result_;
};

}  // namespace

// Keeps nothing between calls. main relies on this to parse the same arguments twice: first to
// find the settings file, then with that file's settings as base.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, Options base) {
  return Parser(arguments, std::move(base)).Parse();
}

// Also printed under the message of a failed command line and at the head of Help. The limits and
// defaults are typed into the text, so a change to the constants must be repeated here.
std::string Usage(std::string_view program) {
  return std::string("Usage: ").append(program).append(
      " [OPTION]...\n"
      "Plays Skarrow on the whole desktop, or in a window.\n"
      "\n"
      "  --terrain FILE   play on this bitmap or PNG instead of black.bmp beside the program\n"
      "  --fps N          at most N frames a second, for a steady speed (60 suits most\n"
      "                   players); 0 runs as fast as the machine can\n"
      "  --window [WxH]   play in a resizable window, WxH pixels at first\n"
      "  --log FILE       write the log to FILE instead of Error.log beside the program\n"
      "                   (- for standard error, /dev/null for no log)\n"
      "  --save-dir DIR   save screenshots and terrains in DIR\n"
      "  --config FILE    read the settings in FILE (made with the defaults when missing)\n"
      "                   and write back what changes while playing; the options above\n"
      "                   override its settings\n"
      "  --record FILE    record the run into the replay FILE\n"
      "  --replay FILE    play the replay FILE back in the window (Q quits, P pauses,\n"
      "                   + and - change the speed, . steps a frame while paused)\n"
      "  --verify         with --replay: check the replay without a window, print one\n"
      "                   line and end (status 0 when every hash matches)\n"
      "  --volume N       the sound's volume from 0 to 100 (default 80)\n"
      "  --mute           start with the sound muted\n"
      "  --no-fountain-sound  keep the fountain quiet\n"
      "  -h, --help       show this help, the controls and where files go, and end\n"
      "  --version        show the version and end\n");
}

std::string Help(std::string_view program, const Bindings& keys, const PadBindings& pad,
                 const FilePlaces& places) {
  const std::vector<ControlLine> lines = ControlLines(keys, pad);
  // The member pointer chooses the column, keys or buttons, so both tables share this code.
  auto table = [&](std::string ControlLine::*inputs, const char* none, size_t width) {
    std::string rows;
    for (const ControlLine& line : lines) {
      std::string names = (line.*inputs).empty() ? none : line.*inputs;
      // Pads to the width but leaves at least one space: at width 18 a name of 5 characters gets
      // 13 spaces, while one of 20 gets a single space and pushes its description to the right.
      names.resize(std::max(names.size() + 1, width), ' ');
      rows += "  " + names + line.Does + "\n";
    }
    return rows;
  };
  std::string text = Usage(program) + "\nControls:\n" + table(&ControlLine::Keys, "(no key)", 18) +
                     "\nWith a controller (its buttons by their place on the pad; South is A on\n"
                     "most pads; pad.ACTION lines in the settings file bind them):\n" +
                     table(&ControlLine::Buttons, "(no button)", 27);
  text += "\nFiles:\n  the log          " + places.Log + "\n  saved files      " +
          (places.SaveFolder.empty() ? std::string("none (no folder for them)") : places.SaveFolder) +
          "\n";
  return text;
}

}  // namespace skarrow
