// The command line: each option and its value, and every way to get one wrong.
#include <gtest/gtest.h>

#include "options.h"
#include "saved_files.h"

namespace skarrow::testing {
namespace {

using Action = CommandLine::Action;

// One command line that must parse, with the action and the settings it must give. The settings
// are written as designated initializers, so whatever a row leaves out keeps the default of
// Options, and the row also checks that the option changed nothing else.
struct Accepted {
  std::vector<std::string> arguments;
  Action action;
  // An empty `{}` means all defaults. The row for `--fps=0` expects just that, so 0 is also the
  // frame limit a line without `--fps` gets.
  Options settings;
};

// Covers both ways to give a value, as the next argument and after an equals sign. Only the first
// equals sign splits: `--log=x=y.log` gives the file name `x=y.log`.
TEST(CommandLine, ReadsEachOptionAndItsValue) {
  // clang-format off
  const std::vector<Accepted> cases = {
      {{}, Action::Run, {}},
      {{"--terrain", "mine.bmp"}, Action::Run, {.TerrainFile = "mine.bmp"}},
      {{"--terrain=/maps/a b.bmp"}, Action::Run, {.TerrainFile = "/maps/a b.bmp"}},
      // A file name may itself look like an option's value or begin with a dash.
      {{"--log", "-odd.log"}, Action::Run, {.LogFile = "-odd.log"}},
      {{"--log=x=y.log"}, Action::Run, {.LogFile = "x=y.log"}},
      {{"--fps", "60"}, Action::Run, {.FramesPerSecond = 60}},
      {{"--fps=0"}, Action::Run, {}},
      {{"--fps", "1000"}, Action::Run, {.FramesPerSecond = 1000}},
      {{"--fps", "007"}, Action::Run, {.FramesPerSecond = 7}},
      {{"--window"}, Action::Run, {.Windowed = true}},
      {{"--window", "800x600"}, Action::Run,
       {.Windowed = true, .WindowWidth = 800, .WindowHeight = 600}},
      {{"--window=64x16384"}, Action::Run,
       {.Windowed = true, .WindowWidth = 64, .WindowHeight = 16384}},
      // Without a size, the next option is not taken for one.
      {{"--window", "--fps", "30"}, Action::Run, {.FramesPerSecond = 30, .Windowed = true}},
      // The last of a repeated option counts, so a launcher's defaults can be overridden.
      {{"--log", "a.log", "--fps", "30", "--log", "b.log", "--fps", "0"}, Action::Run,
       {.LogFile = "b.log"}},
      {{"--window", "800x600", "--window"}, Action::Run, {.Windowed = true}},
      {{"--volume", "0"}, Action::Run, {.Volume = 0}},
      {{"--volume=100"}, Action::Run, {.Volume = 100}},
      {{"--mute", "--no-fountain-sound"}, Action::Run, {.Muted = true, .FountainSound = false}},
      {{"--help"}, Action::Help, {}},
      {{"-h"}, Action::Help, {}},
      {{"--save-dir", "shots"}, Action::Run, {.SaveFolder = "shots"}},
      {{"--save-dir=/a b", "--save-dir", "-c"}, Action::Run, {.SaveFolder = "-c"}},
      {{"--fps", "60", "--version"}, Action::Version, {.FramesPerSecond = 60}},
      // The whole line is read before --help or --version acts; the first of them counts.
      {{"--help", "--fps", "30"}, Action::Help, {.FramesPerSecond = 30}},
      {{"--version", "--help"}, Action::Version, {}},
  };
  // clang-format on
  for (const Accepted& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = ParseCommandLine(c.arguments);
    // The parser's message is printed on a mismatch, so a row that is wrongly refused shows the
    // reason.
    EXPECT_EQ(line.What, c.action) << line.Message;
    // The fields are compared one by one, for the Help and Version rows too: `--fps 60 --version`
    // must still carry 60. A field of Options without a line here goes unchecked by this table, so
    // a new option needs a comparison as well as a row.
    EXPECT_EQ(line.Settings.TerrainFile, c.settings.TerrainFile);
    EXPECT_EQ(line.Settings.LogFile, c.settings.LogFile);
    EXPECT_EQ(line.Settings.FramesPerSecond, c.settings.FramesPerSecond);
    EXPECT_EQ(line.Settings.Windowed, c.settings.Windowed);
    // A size does not outlive a later `--window` without one: after `--window 800x600 --window`
    // both sides must be back at their defaults, while Windowed stays true.
    EXPECT_EQ(line.Settings.WindowWidth, c.settings.WindowWidth);
    EXPECT_EQ(line.Settings.WindowHeight, c.settings.WindowHeight);
    EXPECT_EQ(line.Settings.SaveFolder, c.settings.SaveFolder);
    EXPECT_EQ(line.Settings.Volume, c.settings.Volume);
    EXPECT_EQ(line.Settings.Muted, c.settings.Muted);
    EXPECT_EQ(line.Settings.FountainSound, c.settings.FountainSound);
  }
}

// A value that is absent and one that is empty get different messages: `--terrain` at the end of
// the line "needs a file name", whereas `--terrain=` adds "not ''".
TEST(CommandLine, NamesTheBadOptionOrValue) {
  // Shared start of the messages for a bad `--fps`; each row appends the value in quotes exactly
  // as typed. 1001 is one past the limit, and 99999999999 does not fit in 32 bits yet must get the
  // same range message.
  const std::string fpsRange = "option '--fps' needs a whole number from 0 to 1000, not ";
  // Either side can break the range: 63x600 is one too narrow and 800x16385 one too tall. The
  // separator must be a small x.
  const std::string sizeRange =
      "option '--window' needs a size WIDTHxHEIGHT from 64x64 to 16384x16384, not ";
  // `--fps` needs a value, so it takes the next argument even if that is `--window` and then
  // refuses it. The size of `--window` is optional, so there a following option is left alone, but
  // a plain word such as `big` is read as a bad size.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--speed", "2"}, "unknown option '--speed'"},
      {{"-f"}, "unknown option '-f'"},
      {{"--Help"}, "unknown option '--Help'"},
      {{"black.bmp"}, "unexpected argument 'black.bmp'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--fps", "60", "extra"}, "unexpected argument 'extra'"},
      {{"--terrain"}, "option '--terrain' needs a file name"},
      {{"--terrain="}, "option '--terrain' needs a file name, not ''"},
      {{"--log", ""}, "option '--log' needs a file name, not ''"},
      {{"--fps"}, "option '--fps' needs a number of frames a second"},
      {{"--fps", "sixty"}, fpsRange + "'sixty'"},
      {{"--fps", "-1"}, fpsRange + "'-1'"},
      {{"--fps", "1001"}, fpsRange + "'1001'"},
      {{"--fps", "+60"}, fpsRange + "'+60'"},
      {{"--fps", "60.5"}, fpsRange + "'60.5'"},
      {{"--fps", ""}, fpsRange + "''"},
      {{"--fps", "99999999999"}, fpsRange + "'99999999999'"},
      {{"--fps", "--window"}, fpsRange + "'--window'"},
      {{"--window", "800"}, sizeRange + "'800'"},
      {{"--window", "800x"}, sizeRange + "'800x'"},
      {{"--window", "800X600"}, sizeRange + "'800X600'"},
      {{"--window", "63x600"}, sizeRange + "'63x600'"},
      {{"--window", "800x16385"}, sizeRange + "'800x16385'"},
      {{"--window=800x600x2"}, sizeRange + "'800x600x2'"},
      {{"--window", "big"}, sizeRange + "'big'"},
      {{"--volume"}, "option '--volume' needs a volume"},
      {{"--volume", "101"}, "option '--volume' needs a whole number from 0 to 100, not '101'"},
      {{"--volume", "-5"}, "option '--volume' needs a whole number from 0 to 100, not '-5'"},
      {{"--mute=yes"}, "option '--mute' takes no value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"-h=yes"}, "unknown option '-h=yes'"},
      {{"--save-dir"}, "option '--save-dir' needs a folder"},
      {{"--save-dir="}, "option '--save-dir' needs a folder, not ''"},
      {{"--version="}, "option '--version' takes no value"},
      // A bad option or value anywhere in the line wins over --help and --version.
      {{"--help", "--no-such-option"}, "unknown option '--no-such-option'"},
      {{"--version", "--fps", "fast"}, fpsRange + "'fast'"},
      {{"--help", "--terrain"}, "option '--terrain' needs a file name"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.What, Action::Failed);
    // The whole text is compared, so rewording a message in the parser means changing it here too.
    EXPECT_EQ(line.Message, message);
  }
}

TEST(CommandLine, TheUsageNamesEveryOption) {
  const std::string usage = Usage();
  for (const char* option : {"--terrain FILE", "--fps N", "--window [WxH]", "--log FILE",
                             "--volume N", "--mute", "--no-fountain-sound", "--help",
                             "--version"}) {
    // A plain substring search: it pins the option with its placeholder, not the order or the
    // layout.
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(usage.ends_with("\n"));
  EXPECT_TRUE(Usage("skarrow").starts_with("Usage: skarrow [OPTION]...\n"));
}

TEST(CommandLine, TheHelpListsTheControlsAsBoundAndWhereFilesGo) {
  Bindings keys = DefaultBindings();
  // The qualified name is needed because Action alone means CommandLine::Action in this file. The
  // assignment replaces the whole list of keys, so jump loses its defaults.
  keys[static_cast<size_t>(skarrow::Action::Jump)] = {platform::Key::K};
  // An action with an empty list is still listed, as "(no key)".
  keys[static_cast<size_t>(skarrow::Action::Push)] = {};
  PadBindings pad = DefaultPadBindings();
  pad.Actions[static_cast<size_t>(skarrow::Action::AimUp)] = {platform::PadButton::LeftStickUp};
  pad.Actions[static_cast<size_t>(skarrow::Action::VolumeUp)] = {platform::PadButton::DpadUp};
  // The last argument holds the path of the log and the folder for saved files, which the help
  // must show as given.
  const std::string help = Help("skarrow", keys, pad, {"/state/Error.log", "/data/skarrow"});
  // The leading newline ties each entry to the start of a line, and a closing one, where present,
  // to its end; entries without it may be followed by more text. The spaces count too, so a change
  // of column width fails here.
  for (const char* line : {"Usage: skarrow [OPTION]...\n", "\n  K                 jump",
                           "\n  D, Left           walk left\n",
                           "\n  Q, Escape         quit\n", "\n  P, Pause          pause",
                           "\n  (no key)          push", "\n  left button       dig",
                           "\n  LeftStickUp                aim up\n",
                           "\n  DPadUp                     sound a tenth louder\n",
                           "\n  (no button)                quit\n",
                           "\n  South                      jump",
                           "\n  right stick                move the cursor\n",
                           "\n  LeftTrigger                dig",
                           "\n  the log          /state/Error.log\n",
                           "\n  saved files      /data/skarrow\n"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line << "\nin\n" << help;
  }
  // Left Alt is a default key for jump. Its absence shows that the help is built from the bindings
  // passed in, not from the defaults.
  EXPECT_EQ(help.find("Left Alt"), std::string::npos);
}

// The data home wins if it starts with a slash, then the home folder under the same condition;
// with neither the result is empty.
TEST(SaveFolder, FollowsTheDataHomeWhenItIsAbsolute) {
  struct Case {
    // Null stands for a variable that is not set and "" for one set to nothing; both fall back to
    // the home folder, as a relative path does.
    const char* dataHome;
    const char* home;
    const char* folder;
  };
  for (const Case& c : {Case{"/x/data", "/home/p", "/x/data/skarrow"},
                        Case{nullptr, "/home/p", "/home/p/.local/share/skarrow"},
                        Case{"", "/home/p", "/home/p/.local/share/skarrow"},
                        Case{"relative", "/home/p", "/home/p/.local/share/skarrow"},
                        Case{nullptr, nullptr, ""}, Case{nullptr, "home", ""}}) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(DefaultSaveFolder(c.dataHome, c.home), c.folder);
  }
}

}  // namespace
}  // namespace skarrow::testing
