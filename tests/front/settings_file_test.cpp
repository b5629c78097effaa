// The settings file: each name and its values, the lines that are refused and why, and the
// write-back that keeps the player's own lines.
#include "settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

namespace skarrow::testing {
namespace {

using namespace std::string_literals;
using platform::Key;

// The base holds two values to tell the two outcomes apart: the text names fps, so 30 gives way to
// its last line's 75, while log is named nowhere in it and "kept.log" must come through unchanged.
TEST(SettingsFile, ReadsEachNameOverTheBase) {
  Options base;
  base.FramesPerSecond = 30;
  base.LogFile = "kept.log";
  // The lines vary in form on purpose: no spaces around the equals sign, trailing blanks, a
  // carriage return before the newline, an indented comment. None of that may become part of a
  // value or raise a warning. The third argument is the home folder that a leading ~ stands for.
  const SettingsRead read = ParseSettings(
      "# a comment\n"
      "\n"
      "   fps=60   \n"
      "vsync = on\r\n"
      "window = 800x600\n"
      "save-dir = ~/shots\n"
      "terrain = /maps/a = b.png\n"
      "\t# an indented comment\n"
      "bind.jump = Space, right ctrl\n"
      "bind.push =\n"
      "bind.quit = Escape\n"
      "volume = 35\n"
      "mute = on\n"
      "fountain-sound = off\n"
      "fps = 75\n",
      base, "/home/p");
  // ParseSettings reports a refused line through Error and a line it skips through Warnings. The
  // ASSERT ends the test here on a refusal, as the values below would then say little.
  ASSERT_EQ(read.Error, "");
  EXPECT_TRUE(read.Warnings.empty());
  const Options& s = read.Settings;
  EXPECT_EQ(s.FramesPerSecond, 75) << "the last of a repeated name counts";
  EXPECT_TRUE(s.Vsync);
  EXPECT_TRUE(s.Windowed);
  EXPECT_EQ(s.WindowWidth, 800);
  EXPECT_EQ(s.WindowHeight, 600);
  // The ~ of "~/shots" is replaced by the "/home/p" passed in.
  EXPECT_EQ(s.SaveFolder, "/home/p/shots");
  // The name ends at the first equals sign, so a value may hold further ones, with the spaces
  // around them.
  EXPECT_EQ(s.TerrainFile, "/maps/a = b.png");
  EXPECT_EQ(s.LogFile, "kept.log");
  EXPECT_EQ(s.Volume, 35);
  EXPECT_TRUE(s.Muted);
  EXPECT_FALSE(s.FountainSound);
  // Key names match whatever their case: "right ctrl" gives RightCtrl.
  EXPECT_EQ(s.Keys[static_cast<size_t>(Action::Jump)], (platform::KeySet{Key::Space, Key::RightCtrl}));
  // An empty list is a valid value that leaves the action without a key. It does not mean "keep
  // the default", and it is no error, unlike an empty log or save-dir.
  EXPECT_FALSE(s.Keys[static_cast<size_t>(Action::Push)].Any());
  EXPECT_EQ(s.Keys[static_cast<size_t>(Action::Quit)], platform::KeySet{Key::Escape});
  // Fire is not named in the text, so it still has the keys it got from the base.
  EXPECT_EQ(s.Keys[static_cast<size_t>(Action::Fire)], DefaultBindings()[static_cast<size_t>(Action::Fire)]);

  // The literal is in two pieces because a hex escape runs on through all the hex digits after it:
  // joined, the f of "fps" would be taken into \xBF.
  const SettingsRead marked = ParseSettings("\xEF\xBB\xBF" "fps = 30\n", base, nullptr);
  EXPECT_TRUE(marked.Warnings.empty()) << "a byte-order mark is no part of the first name";
  EXPECT_EQ(marked.Settings.FramesPerSecond, 30);

  // The later "no" must undo the earlier "yes". The next check reads "yes" alone, to show that the
  // word by itself does turn the window on.
  const SettingsRead window = ParseSettings("window = yes\nwindow = no\n", base, nullptr);
  EXPECT_FALSE(window.Settings.Windowed);
  EXPECT_TRUE(ParseSettings("window = yes\n", base, nullptr).Settings.Windowed);
  // With no home folder (nullptr) there is nothing to put in place of the ~, so the value stays as
  // written and the line is still accepted.
  EXPECT_EQ(ParseSettings("save-dir = ~/x\n", base, nullptr).Settings.SaveFolder, "~/x");
}

// A key belongs to one action at a time. Quit starts with Q and Escape; giving Q to fire takes it
// from quit, which keeps Escape.
TEST(SettingsFile, AKeyGivenToAnActionLeavesEveryOtherAction) {
  const auto keysOf = [](const Options& settings, Action action) {
    return settings.Keys[static_cast<size_t>(action)];
  };
  const Options moved = ParseSettings("bind.fire = Q\n", Options{}, nullptr).Settings;
  EXPECT_EQ(keysOf(moved, Action::Fire), platform::KeySet{Key::Q});
  EXPECT_EQ(keysOf(moved, Action::Quit), platform::KeySet{Key::Escape});
  // The last line that names a key keeps it.
  const Options twice =
      ParseSettings("bind.fire = Q\nbind.jump = Q, E\n", Options{}, nullptr).Settings;
  // Fire ends up empty in two steps: its own line replaced its default keys with Q alone, then the
  // line for jump took Q away.
  EXPECT_FALSE(keysOf(twice, Action::Fire).Any());
  EXPECT_EQ(keysOf(twice, Action::Jump), (platform::KeySet{Key::Q, Key::E}));
}

TEST(SettingsFile, TheControllersButtonsAreBoundAsTheKeysAre) {
  using B = platform::PadButton;
  // A case pairs the lines to read with the edit that turns the default bindings into the expected
  // ones, including what other actions lose.
  struct Case {
    const char* text;
    std::function<void(PadBindings&)> change;  // what the lines change in the defaults
  };
  // The return type is spelled out because a lambda with a deduced type would return a copy, and
  // the assignments in the cases would then not reach the bindings.
  auto action = [](PadBindings& pad, Action a) -> platform::PadSet& {
    return pad.Actions[static_cast<size_t>(a)];
  };
  const std::vector<Case> cases = {
      // A button given to an action leaves the one that had it.
      {"pad.fire = South\n",
       [&](PadBindings& p) { action(p, Action::Fire) = {B::South}; action(p, Action::Jump) = {}; }},
      {"pad.push = leftshoulder, RightShoulder\n",
       [&](PadBindings& p) { action(p, Action::Push) = {B::LeftShoulder, B::RightShoulder};
                             // Build is a field of its own beside Actions, but it shares the same
                             // buttons: once push has both shoulders, build is left with none.
                             p.Build = {}; }},
      {"pad.aim-up =\n", [&](PadBindings& p) { action(p, Action::AimUp) = {}; }},
      {"pad.volume-up = DPadUp\npad.mute = Guide\n",
       [&](PadBindings& p) { action(p, Action::VolumeUp) = {B::DpadUp};
                             // Aim-up loses just the button that was taken. It had DpadUp and
                             // LeftStickUp, so the stick remains.
                             action(p, Action::AimUp) = {B::LeftStickUp};
                             action(p, Action::Mute) = {B::Guide}; }},
      {"pad.dig = LeftStick\npad.build = LeftTrigger\n",
       [&](PadBindings& p) { p.Dig = {B::LeftStickPress}; p.Build = {B::LeftTrigger}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SettingsRead read = ParseSettings(c.text, Options{}, nullptr);
    ASSERT_EQ(read.Error, "");
    EXPECT_TRUE(read.Warnings.empty());
    PadBindings expected = DefaultPadBindings();
    c.change(expected);
    // The bindings are compared whole, so a button that moved without being listed in the case
    // fails too.
    EXPECT_EQ(read.Settings.Pad, expected);
    EXPECT_EQ(read.Settings.Keys, DefaultBindings()) << "the keys stay as they were";
  }
}

TEST(SettingsFile, AnUnknownNameIsAWarningAndTheRestIsRead) {
  const SettingsRead read =
      ParseSettings("speed = 2\nfps = 20\nbind.dance = D\npad.dance = South\nbind.dig = Q\n",
                    Options{}, nullptr);
  EXPECT_EQ(read.Error, "");
  EXPECT_EQ(read.Warnings, (std::vector<std::string>{"1: unknown setting 'speed' (ignored)",
                                                     "3: unknown action 'dance' (ignored)",
                                                     "4: unknown action 'dance' (ignored)",
                                                     "5: unknown action 'dig' (ignored)"}));
  EXPECT_EQ(read.Settings.FramesPerSecond, 20);
}

TEST(SettingsFile, ABadLineIsRefusedWithItsNumberAndWhatIsWrong) {
  // The texts are std::string, and the one with a zero byte has the s suffix, because a plain
  // literal would be cut off at that byte and the test would read "fps = 6". The last case is a
  // comment of 1002 characters, two for "# " and 1000 x's: the length limit holds for comments as
  // well.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fps = 60\nfps = fast\n", "2: 'fps' needs a whole number from 0 to 1000, not 'fast'"},
      {"fps = 1001\n", "1: 'fps' needs a whole number from 0 to 1000, not '1001'"},
      {"fps\n", "1: 'fps' has no '=' and value"},
      {"= 60\n", "1: a line is a name = value, a comment after '#' or blank"},
      {"window = 800\n",
       "1: 'window' is yes, no or a size WIDTHxHEIGHT from 64x64 to 16384x16384, not '800'"},
      {"log =\n", "1: 'log' needs a file name, not ''"},
      {"save-dir = \n", "1: 'save-dir' needs a folder, not ''"},
      {"vsync = maybe\n", "1: 'vsync' is on or off, not 'maybe'"},
      {"mute = yes\n", "1: 'mute' is on or off, not 'yes'"},
      {"volume = 101\n", "1: 'volume' needs a whole number from 0 to 100, not '101'"},
      {"bind.jump = Left Alt, Hyper\n",
       "1: unknown key 'Hyper' (keys go by SDL's names: Q, Left Alt, F1, Up, Space, Escape)"},
      {"bind.jump = E,\n", "1: a key name is missing after the last comma"},
      {"fps = 60\npad.jump = South, Hyper\n",
       "2: unknown button 'Hyper' (buttons go by their place on the pad: South, LeftShoulder, "
       "DPadUp, LeftTrigger, LeftStickLeft)"},
      {"pad.fire = Left Ctrl\n",
       "1: unknown button 'Left Ctrl' (buttons go by their place on the pad: South, LeftShoulder, "
       "DPadUp, LeftTrigger, LeftStickLeft)"},
      {"pad.dig = LeftTrigger,\n", "1: a button name is missing after the last comma"},
      {"# fine\nfps = 6\0 0\n"s, "2: the line holds a control character (byte 0): this is no "
                                 "text file of settings"},
      {"\x7f" "ELF\x02\x01\n", "1: the line holds a control character (byte 127): this is no "
                               "text file of settings"},
      {"# " + std::string(kMaxSettingsLine, 'x') + "\n",
       "1: the line is longer than 1000 characters"},
  };
  for (const auto& [text, error] : cases) {
    // The trace shows at most 40 characters, which keeps the overlong line out of a failure's
    // output.
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(ParseSettings(text, Options{}, nullptr).Error, error);
  }
}

TEST(SettingsFile, TheDefaultFileReadsAsTheDefaultsAtSixtyFramesASecond) {
  const SettingsRead read = ParseSettings(DefaultSettingsText(), Options{}, "/home/p");
  ASSERT_EQ(read.Error, "");
  EXPECT_TRUE(read.Warnings.empty());
  EXPECT_EQ(read.Settings.FramesPerSecond, 60);
  EXPECT_FALSE(read.Settings.Vsync);
  EXPECT_FALSE(read.Settings.Windowed);
  EXPECT_EQ(read.Settings.Volume, Options{}.Volume);
  EXPECT_FALSE(read.Settings.Muted);
  EXPECT_TRUE(read.Settings.FountainSound);
  EXPECT_EQ(read.Settings.Keys, DefaultBindings());
  EXPECT_EQ(read.Settings.Pad, DefaultPadBindings());
  // Every action is named in it, with its keys and its buttons.
  const std::string text = DefaultSettingsText();
  for (size_t i = 0; i < kActionCount; ++i) {
    // The leading newline ties the match to the start of a line, and the " =" added below ends the
    // name, so an action whose name merely begins like another's cannot stand in for it.
    for (const char* prefix : {"\n# bind.", "\n# pad."}) {
      const std::string name = prefix + std::string(Describe(static_cast<Action>(i)).Name) + " =";
      EXPECT_NE(text.find(name), std::string::npos) << name;
    }
  }
  // These excerpts fix the layout: a blank line, the description, then the bindings. In
  // "bind.volume-up = =" the second sign is the key itself; "pad.volume-up =" ends right after its
  // sign, with no blank, when there are no buttons; and dig goes straight from its description to
  // its pad line.
  for (const char* line : {"\n# Jump (one jump a press, in mid-air too):\n# bind.jump = E, Left Alt\n"
                           "# pad.jump = South\n",
                           "\n# pad.walk-left = DPadLeft, LeftStickLeft\n",
                           "\n# Sound a tenth louder:\n# bind.volume-up = =\n# pad.volume-up =\n",
                           "\n# Dig a hole at the cursor and fire:\n# pad.dig = LeftTrigger\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// A commented setting of the made file as the text after its "# ": a name of lower-case letters,
// dots and dashes, " =", then its value; nothing for the file's other comments.
std::optional<std::pair<std::string, std::string>> CommentedSetting(const std::string& line) {
  if (!line.starts_with("# ")) return std::nullopt;
  // The first " =" is the separator, which lets the value itself be "=", as for volume-up.
  const size_t equals = line.find(" =");
  // At 2 the name would be empty, and at 1, as in "# = x", the length equals - 2 below would wrap
  // round to a huge unsigned number.
  if (equals == std::string::npos || equals <= 2) return std::nullopt;
  const std::string name = line.substr(2, equals - 2);
  // Prose that happens to contain " =" has spaces or other characters before it, and this turns it
  // away.
  if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz.-") != std::string::npos) {
    return std::nullopt;
  }
  // For "# bind.jump = E, Left Alt" equals is 11: the name is the 9 characters from 2, the rest is
  // " E, Left Alt", and one leading blank is dropped. A line that ends at its sign gives an empty
  // value.
  const std::string rest = line.substr(equals + 2);
  return std::pair{name, rest.starts_with(' ') ? rest.substr(1) : rest};
}

// What the settings hold for a name that the made file shows in a comment, in the file's words;
// nullopt for a name that is none of those.
std::optional<std::string> ValueNamed(const Options& settings, const std::string& name) {
  if (name == "save-dir") return settings.SaveFolder;
  if (name == "log") return settings.LogFile;
  if (name == "terrain") return settings.TerrainFile;
  // Dig and build are no actions, so the loop below would not find them.
  if (name == "pad.dig") return ButtonNames(settings.Pad.Dig);
  if (name == "pad.build") return ButtonNames(settings.Pad.Build);
  for (size_t i = 0; i < kActionCount; ++i) {
    const std::string action = Describe(static_cast<Action>(i)).Name;
    if (name == "bind." + action) return KeyNames(settings.Keys[i]);
    if (name == "pad." + action) return ButtonNames(settings.Pad.Actions[i]);
  }
  // An empty optional differs from any string, even an empty one, so a name this function does not
  // know fails the comparison with the shown value.
  return std::nullopt;
}

// Line ends are dropped, and a newline at the end of the text adds no empty last line. Joined puts
// a newline after each line, so the two together give back a text that ends in one.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The made file invites the player to take the "# " off a setting: each such line, uncommented
// in the file, must be read without a word and set exactly what it showed.
TEST(SettingsFile, EachCommentedSettingOfTheMadeFileUncommentedSetsWhatItShows) {
  const std::vector<std::string> lines = LinesOf(DefaultSettingsText());
  // The unedited file's settings are the yardstick for the names that an edit should leave alone.
  const Options made = ParseSettings(Joined(lines), Options{}, nullptr).Settings;
  // The names are gathered and counted before the main loop; if CommentedSetting stopped
  // recognising the lines, that loop would skip them and pass without checking anything.
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    if (const auto setting = CommentedSetting(line)) names.push_back(setting->first);
  }
  // Every action's keys and buttons, dig, build, the save folder, the log and the terrain.
  ASSERT_EQ(names.size(), 2 * kActionCount + 2 + 3);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto setting = CommentedSetting(lines[i]);
    if (!setting) continue;
    const auto& [name, shown] = *setting;
    SCOPED_TRACE(lines[i]);
    // A fresh copy for each turn keeps one setting uncommented at a time, so that no edit can hide
    // the effect of another.
    std::vector<std::string> edited = lines;
    edited[i] = lines[i].substr(2);
    const SettingsRead read = ParseSettings(Joined(edited), Options{}, nullptr);
    ASSERT_EQ(read.Error, "");
    EXPECT_TRUE(read.Warnings.empty());
    EXPECT_EQ(ValueNamed(read.Settings, name), shown);
    // A binding line can take keys or buttons from other actions. The shown defaults must
    // therefore not overlap, or uncommenting one line would change what another name holds.
    for (const std::string& other : names) {
      if (other == name) continue;
      EXPECT_EQ(ValueNamed(read.Settings, other), ValueNamed(made, other)) << other;
    }
  }
}

// A file made before each description had a line of its own kept it after the value; those
// lines stay comments, read as nothing, and the write-back leaves them as they are.
TEST(SettingsFile, AFileMadeWithTheDescriptionsAfterTheValuesReadsAsBefore) {
  const std::string old =
      "fps = 60\n"
      "vsync = off\n"
      "# bind.jump = E, Left Alt    (jump (one jump a press, in mid-air too))\n"
      "# bind.volume-up = =    (sound a tenth louder)\n"
      "# pad.walk-left = DPadLeft, LeftStickLeft    (walk left)\n"
      "# pad.volume-up =     (sound a tenth louder)\n"
      "# pad.dig = LeftTrigger    (dig a hole at the cursor and fire)\n";
  const SettingsRead read = ParseSettings(old, Options{}, nullptr);
  ASSERT_EQ(read.Error, "");
  EXPECT_TRUE(read.Warnings.empty());
  EXPECT_EQ(read.Settings.FramesPerSecond, 60);
  EXPECT_EQ(read.Settings.Keys, DefaultBindings());
  EXPECT_EQ(read.Settings.Pad, DefaultPadBindings());
  std::string written = old;
  // 11 is the length of "vsync = off". The expected text is the old one with that single line
  // exchanged.
  written.replace(written.find("vsync = off"), 11, "vsync = on");
  EXPECT_EQ(WithSettings(old, {{"vsync", "on"}}), written);
}

// What the player changes while playing lands on the made file's own lines, and every comment
// stays as it was.
TEST(SettingsFile, TheWriteBackChangesOnlyTheMadeFilesOwnLines) {
  const std::vector<std::string> lines = LinesOf(DefaultSettingsText());
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"vsync", "on"}, {"window", "800x600"}, {"volume", "50"}, {"mute", "on"}};
  const std::vector<std::string> written = LinesOf(WithSettings(Joined(lines), changes));
  // Equal counts show that no line was added or removed, and they keep written[i] in range below.
  ASSERT_EQ(written.size(), lines.size());
  std::vector<std::string> changed;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Collecting the differing lines as "old -> new" checks both the new values and that nothing
    // else changed, in one comparison.
    if (written[i] != lines[i]) changed.push_back(lines[i] + " -> " + written[i]);
  }
  EXPECT_EQ(changed, (std::vector<std::string>{"vsync = off -> vsync = on",
                                               "window = no -> window = 800x600",
                                               "volume = 80 -> volume = 50",
                                               "mute = off -> mute = on"}));
}

TEST(SettingsFile, TheWriteBackChangesOnlyWhatThePlayerChanged) {
  struct Case {
    // The choices when play began and when it ended; changed lists the names and values to write,
    // in the order in which ChangedSettings must return them.
    PlayedChoices start, end;
    std::vector<std::pair<std::string, std::string>> changed;
  };
  // Fields a case leaves out have their default values. The window's value takes three forms:
  // "no", a size, or "yes" when it is windowed and no size is given. A size is limited side by
  // side, so 50 x 20000 becomes 64x16384.
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{.Vsync = false}, {.Vsync = true}, {{"vsync", "on"}}},
      {{.Volume = 80}, {.Volume = 50, .Muted = true}, {{"volume", "50"}, {"mute", "on"}}},
      {{.Muted = true}, {.Muted = false}, {{"mute", "off"}}},
      {{}, {.Windowed = true, .WindowWidth = 800, .WindowHeight = 600}, {{"window", "800x600"}}},
      {{}, {.Windowed = true}, {{"window", "yes"}}},
      {{.Windowed = true, .WindowWidth = 800, .WindowHeight = 600},
       {.Windowed = true, .WindowWidth = 1000, .WindowHeight = 700},
       {{"window", "1000x700"}}},
      {{.Windowed = true, .WindowWidth = 800, .WindowHeight = 600}, {}, {{"window", "no"}}},
      // A window the desktop sized beyond what the file accepts is written at the nearest size
      // that reads back.
      {{}, {.Windowed = true, .WindowWidth = 50, .WindowHeight = 20000}, {{"window", "64x16384"}}},
      // A window whose size is not known keeps the size the file has.
      {{.Windowed = true, .WindowWidth = 800, .WindowHeight = 600}, {.Windowed = true}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangedSettings(c.start, c.end), c.changed);
  }

  // Vsync stands here twice, and the later line is the one rewritten, because the last of a
  // repeated name counts in reading. Window occurs just in a comment, and "pad.mute" is another
  // name than "mute", so both settings are added at the end.
  const std::string mine =
      "# my settings\n"
      "vsync = off   \n"
      "fps=30\n"
      "  # window = 640x480 (an old note)\n"
      "vsync = off\n"
      "bind.jump = K\n"
      "pad.mute = Guide\n";
  EXPECT_EQ(WithSettings(mine, {{"vsync", "on"}, {"window", "no"}, {"mute", "on"}}),
            "# my settings\n"
            "vsync = off   \n"
            "fps=30\n"
            "  # window = 640x480 (an old note)\n"
            "vsync = on\n"
            "bind.jump = K\n"
            "pad.mute = Guide\n"
            "window = no\n"
            "mute = on\n");
  // Even with no changes, a last line without a newline is given one.
  EXPECT_EQ(WithSettings("fps = 1", {}), "fps = 1\n");
}

TEST(SettingsFile, TheWriteBackKeepsThePlayersLinesInTheFileAsItIsNow) {
  // The process number in the folder's name keeps test runs at the same time out of each other's
  // files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "settings.conf").string();
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before WriteBackSettings reads it.
  std::ofstream(path) << "# mine\nvsync = off\nbind.jump = K\n";
  const PlayedChoices start{}, end{.Vsync = true};
  EXPECT_EQ(WriteBackSettings(path, start, end), "");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "# mine\nvsync = on\nbind.jump = K\n");
  // Nothing changed: the file is not touched; a file gone meanwhile is made anew.
  std::filesystem::remove(path);
  // Start and end are equal, so the missing file must stay missing; the call after it has a change
  // to write and makes the file.
  EXPECT_EQ(WriteBackSettings(path, start, start), "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(WriteBackSettings(path, start, end), "");
  // This rules out a faulty default text as the cause if reading the newly made file fails below.
  EXPECT_TRUE(ParseSettings(DefaultSettingsText(), {}, nullptr).Error.empty());
  const SettingsRead read = ReadSettingsFile(path, false, {}, nullptr);
  EXPECT_EQ(read.Error, "");
  EXPECT_TRUE(read.Settings.Vsync);
  EXPECT_EQ(read.Settings.FramesPerSecond, 60);

  // A missing file that cannot be made (its folder a file, as a read-only or full disk would
  // refuse it too) leaves the game playing with the defaults and one warning.
  const std::string unmakeable = path + "/settings.conf";
  const SettingsRead defaults = ReadSettingsFile(unmakeable, true, {}, nullptr);
  EXPECT_EQ(defaults.Error, "");
  ASSERT_EQ(defaults.Warnings.size(), 1u);
  // Between the brackets stands the reason for the failure, which the test does not pin down; it
  // compares the text before and after it.
  EXPECT_TRUE(defaults.Warnings[0].starts_with(unmakeable + ": the settings file cannot be made ("))
      << defaults.Warnings[0];
  EXPECT_TRUE(defaults.Warnings[0].ends_with("): the game plays with the defaults"));
  EXPECT_EQ(defaults.Settings.FramesPerSecond, 60);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace skarrow::testing
