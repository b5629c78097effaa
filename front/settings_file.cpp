// Settings file: each line read in turn; the options' values go through the command line's own
// parser, so that both accept and refuse the same values.
#include "settings_file.h"

#include <algorithm>
#include <cctype>

#include "platform/keys.h"
#include "platform/pad.h"
#include "platform/runtime_error.h"
#include "platform/saved_file.h"

namespace skarrow {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The file's lines without their line ends (a carriage return before the line feed too).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The name of a `name = value` line, or empty for a comment or a blank line.
std::string_view NameOf(std::string_view line) {
  const std::string_view content = Trimmed(line);
  if (content.empty() || content.starts_with('#')) return {};
  return Trimmed(content.substr(0, content.find('=')));
}

std::optional<Action> ActionNamed(std::string_view name) {
  for (size_t i = 0; i < kActionCount; ++i) {
    if (name == Describe(static_cast<Action>(i)).Name) return static_cast<Action>(i);
  }
  return std::nullopt;
}

// How a value names the keys or the controller's buttons, for the words of a refusal.
struct InputNames {
  const char* What;  // "key", "button"
  const char* How;   // what the names go by, with examples
};
constexpr InputNames kKeyNames{"key", "SDL's names: Q, Left Alt, F1, Up, Space, Escape"};
constexpr InputNames kButtonNames{
    "button", "their place on the pad: South, LeftShoulder, DPadUp, LeftTrigger, LeftStickLeft"};

// Keys or buttons (Set is KeySet or PadSet) by the names that fromName knows, separated by
// commas; none for an empty value.
template <typename Set, typename Input>
std::optional<Set> NamedList(std::string_view value,
                             std::optional<Input> (*fromName)(std::string_view),
                             const InputNames& names, std::string& error) {
  const std::string what = names.What;
  Set set;
  value = Trimmed(value);
  while (!value.empty()) {
    const size_t comma = value.find(',');
    const std::string_view name = Trimmed(value.substr(0, comma));
    const std::optional<Input> input = fromName(name);
    if (!input) {
      error = "unknown " + what + " '" + std::string(name) + "' (" + what + "s go by " +
              names.How + ")";
      return std::nullopt;
    }
    set.Set(*input, true);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
    if (Trimmed(value).empty()) {
      error = "a " + what + " name is missing after the last comma";
      return std::nullopt;
    }
  }
  return set;
}

// An action gets the keys the value names, and a controller's control (an action, dig or
// build) the buttons. Each key or button leaves every other control first, so that one press
// never does two things (bind.fire = Q must not quit as well). False for a control the game does
// not know; a refused value says why in error.
bool BindKeys(Bindings& keys, std::string_view control, std::string_view value,
              std::string& error) {
  const std::optional<Action> action = ActionNamed(control);
  if (!action) return false;
  const auto named = NamedList<platform::KeySet>(value, platform::KeyFromName, kKeyNames, error);
  if (!named) return true;
  for (platform::KeySet& other : keys) other = other.Without(*named);
  keys[static_cast<size_t>(*action)] = *named;
  return true;
}

bool BindButtons(PadBindings& pad, std::string_view control, std::string_view value,
                 std::string& error) {
  const std::optional<Action> action = ActionNamed(control);
  platform::PadSet* bound = control == kDigText.Name     ? &pad.Dig
                            : control == kBuildText.Name ? &pad.Build
                            : action ? &pad.Actions[static_cast<size_t>(*action)]
                                     : nullptr;
  if (bound == nullptr) return false;
  const auto named =
      NamedList<platform::PadSet>(value, platform::PadButtonFromName, kButtonNames, error);
  if (!named) return true;
  for (platform::PadSet& other : pad.Actions) other = other.Without(*named);
  pad.Dig = pad.Dig.Without(*named);
  pad.Build = pad.Build.Without(*named);
  *bound = *named;
  return true;
}

std::string Expanded(std::string_view value, const char* home) {
  if (home != nullptr && *home != '\0' && value.starts_with("~/")) {
    return std::string(home).append(value.substr(1));
  }
  return std::string(value);
}

// An option's value through the command line's parser; its words name the setting, not the
// option.
std::string ApplyOption(Options& settings, std::string_view name, const std::string& value) {
  std::vector<std::string> arguments;
  if (name == "window") {
    if (value == "no") {
      settings.Windowed = false;
      settings.WindowWidth = settings.WindowHeight = 0;
      return {};
    }
    arguments = {value == "yes" ? "--window" : "--window=" + value};
  } else {
    arguments = {std::string("--").append(name).append("=").append(value)};
  }
  const CommandLine line = ParseCommandLine(arguments, settings);
  if (line.What != CommandLine::Action::Failed) {
    settings = line.Settings;
    return {};
  }
  if (name == "window") {
    return "'window' is yes, no or a size WIDTHxHEIGHT from " + std::to_string(kMinWindowSide) +
           "x" + std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + "x" +
           std::to_string(kMaxWindowSide) + ", not '" + value + "'";
  }
  const std::string option = "option '--" + std::string(name) + "'";
  const std::string& message = line.Message;
  if (!message.starts_with(option)) return message;
  // Appended one piece at a time: GCC 12 warns falsely (-Wrestrict) on a chain of + here.
  std::string words = "'";
  words.append(name).append("'").append(message, option.size());
  return words;
}

// The on-or-off setting called name, if it is one.
bool* SwitchNamed(Options& settings, std::string_view name) {
  if (name == "vsync") return &settings.Vsync;
  if (name == "mute") return &settings.Muted;
  if (name == "fountain-sound") return &settings.FountainSound;
  return nullptr;
}

// What is wrong with a line's bytes, if anything: a control character other than a tab, which
// a text file of settings never holds.
std::string ByteProblem(std::string_view line) {
  if (line.size() > kMaxSettingsLine) {
    return "the line is longer than " + std::to_string(kMaxSettingsLine) + " characters";
  }
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      return "the line holds a control character (byte " + std::to_string(byte) +
             "): this is no text file of settings";
    }
  }
  return {};
}

}  // namespace

SettingsRead ParseSettings(std::string_view text, Options base, const char* home) {
  SettingsRead read{std::move(base), {}, {}};
  // Editors that save UTF-8 with a byte-order mark put it before the first name.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::vector<std::string_view> lines = Lines(text);
  for (size_t number = 1; number <= lines.size(); ++number) {
    const std::string_view line = lines[number - 1];
    auto fail = [&](const std::string& what) {
      read.Error = std::to_string(number) + ": " + what;
      return read;
    };
    if (std::string problem = ByteProblem(line); !problem.empty()) return fail(problem);
    const std::string_view name = NameOf(line);
    if (name.empty()) {
      if (!Trimmed(line).empty() && !Trimmed(line).starts_with('#')) {
        return fail("a line is a name = value, a comment after '#' or blank");
      }
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      // Appended, not a chain of +: GCC 12 warns falsely (-Wrestrict) on that chain here.
      std::string what = "'";
      return fail(what.append(name).append("' has no '=' and value"));
    }
    const std::string value = Expanded(Trimmed(line.substr(equals + 1)), home);
    Options& settings = read.Settings;
    if (name.starts_with(kBindPrefix) || name.starts_with(kPadPrefix)) {
      const std::string_view control = name.substr(name.find('.') + 1);
      std::string error;
      const bool known = name.starts_with(kBindPrefix)
                             ? BindKeys(settings.Keys, control, value, error)
                             : BindButtons(settings.Pad, control, value, error);
      if (!error.empty()) return fail(error);
      if (!known) {
        read.Warnings.push_back(std::to_string(number) + ": unknown action '" +
                                std::string(control) + "' (ignored)");
      }
    } else if (bool* flag = SwitchNamed(settings, name)) {
      if (value != "on" && value != "off") {
        return fail("'" + std::string(name) + "' is on or off, not '" + value + "'");
      }
      *flag = value == "on";
    } else if (name == "fps" || name == "window" || name == "log" || name == "save-dir" ||
               name == "terrain" || name == "volume") {
      if (std::string error = ApplyOption(settings, name, value); !error.empty()) {
        return fail(error);
      }
    } else {
      read.Warnings.push_back(std::to_string(number) + ": unknown setting '" +
                              std::string(name) + "' (ignored)");
    }
  }
  return read;
}

SettingsRead ReadSettingsFile(const std::string& path, bool make, Options base,
                              const char* home) {
  std::string text, unmade;
  try {
    text = platform::ReadSmallFile(path, kMaxSettingsBytes);
  } catch (const platform::RuntimeError& error) {
    if (error.Number() != platform::error::kFileNotFound) {
      return SettingsRead{std::move(base), {}, error.Description()};
    }
    text = DefaultSettingsText();
    try {
      if (make) platform::ReplaceFile(path, text);
    } catch (const platform::RuntimeError& failure) {
      // A folder that cannot be written (read-only, full) must not keep the player from
      // playing: the game plays with the defaults and says why the file is missing.
      unmade = " the settings file cannot be made (" + failure.Description() +
               "): the game plays with the defaults";
    }
  }
  SettingsRead read = ParseSettings(text, std::move(base), home);
  if (!unmade.empty()) read.Warnings.insert(read.Warnings.begin(), unmade);
  if (!read.Error.empty()) read.Error = path + ":" + read.Error;
  for (std::string& warning : read.Warnings) warning = path + ":" + warning;
  return read;
}

std::string WriteBackSettings(const std::string& path, const PlayedChoices& start,
                              const PlayedChoices& end) {
  const auto changed = ChangedSettings(start, end);
  if (changed.empty()) return {};
  try {
    std::string text;
    try {
      text = platform::ReadSmallFile(path, kMaxSettingsBytes);
    } catch (const platform::RuntimeError& error) {
      if (error.Number() != platform::error::kFileNotFound) throw;
      text = DefaultSettingsText();
    }
    platform::ReplaceFile(path, WithSettings(text, changed));
  } catch (const platform::RuntimeError& error) {
    return error.Description();
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> ChangedSettings(const PlayedChoices& start,
                                                                 const PlayedChoices& end) {
  std::vector<std::pair<std::string, std::string>> changed;
  if (start.Vsync != end.Vsync) changed.emplace_back("vsync", end.Vsync ? "on" : "off");
  if (start.Volume != end.Volume) changed.emplace_back("volume", std::to_string(end.Volume));
  if (start.Muted != end.Muted) changed.emplace_back("mute", end.Muted ? "on" : "off");
  const bool sized = end.WindowWidth > 0 && end.WindowHeight > 0;
  // A window the desktop made smaller or larger than a settings file may ask for is written
  // at the nearest size it accepts, so that the next start reads the file back.
  const auto side = [](int32_t pixels) {
    return std::clamp(pixels, kMinWindowSide, kMaxWindowSide);
  };
  const int32_t width = side(end.WindowWidth), height = side(end.WindowHeight);
  const bool windowChanged =
      start.Windowed != end.Windowed ||
      (end.Windowed && sized && (start.WindowWidth != width || start.WindowHeight != height));
  if (windowChanged) {
    changed.emplace_back("window", !end.Windowed ? std::string("no")
                                   : sized       ? std::to_string(width) + "x" + std::to_string(height)
                                                 : std::string("yes"));
  }
  return changed;
}

std::string WithSettings(std::string_view text,
                         const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> lines;
  for (const std::string_view line : Lines(text)) lines.emplace_back(line);
  for (const auto& setting : values) {
    const std::string& name = setting.first;  // a plain name: clang captures no binding
    const std::string line = name + " = " + setting.second;
    auto last = std::find_if(lines.rbegin(), lines.rend(),
                             [&](const std::string& each) { return NameOf(each) == name; });
    if (last != lines.rend()) {
      *last = line;
    } else {
      lines.push_back(line);
    }
  }
  std::string result;
  for (const std::string& line : lines) result += line + "\n";
  return result;
}

}  // namespace skarrow
