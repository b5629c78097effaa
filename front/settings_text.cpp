// The settings file made for a new player: every setting with its default and what it does,
// the bindings as commented lines that, uncommented, set what they show.
#include "settings_file.h"

#include <cctype>
#include <string>
#include <string_view>

namespace skarrow {

// Builds the text in two parts: a fixed literal for the general settings, then a generated section
// for the bindings. The generated part walks the actions in index order and writes a heading, a
// key line and a button line for each, all taken from the default binding tables, so a changed
// default shows up here by itself. Because a missing file is read as this text, its uncommented
// lines replace the values of the base options, while the commented ones leave them alone.
std::string DefaultSettingsText() {
  // The values in this literal are typed by hand, so a changed default must be changed here too.
  // The folder, log and terrain lines stay commented and so set nothing.
  std::string text =
      "# Skarrow's settings: one `name = value` a line; a line starting with # is a comment.\n"
      "# The command line's options override these. The game writes back what you change\n"
      "# while playing (vertical sync, the whole desktop or a window and its size, the sound's\n"
      "# volume and mute) at quit, keeping your own lines and comments.\n"
      "\n"
      "# At most this many frames a second; 0 draws as fast as the machine can, and then\n"
      "# everything moves faster on a faster machine.\n"
      "fps = 60\n"
      "# Wait for the display's vertical sync: on or off (V switches it while playing).\n"
      "vsync = off\n"
      "# no: the whole desktop; yes: a window; WIDTHxHEIGHT: a window of that size (F11 switches).\n"
      "window = no\n"
      "# The sound's volume from 0 to 100 (- and = change it while playing), whether it is muted\n"
      "# (M switches it), and whether the fountain is heard.\n"
      "volume = 80\n"
      "mute = off\n"
      "fountain-sound = on\n"
      "# The folder of screenshots (F12) and saved terrains (F2), and the log's file; ~/ is\n"
      "# your home folder.\n"
      "# save-dir = ~/.local/share/skarrow\n"
      "# log = ~/.local/state/skarrow/Error.log\n"
      "# The terrain to play on, a PNG or a Windows bitmap.\n"
      "# terrain = ~/my-terrain.png\n"
      "\n"
      "# Keys: bind.ACTION = KEY, KEY ... with SDL's key names (A, 0, F1, Left Alt, Right Ctrl,\n"
      "# Left Shift, Space, Return, Escape, Tab, Up, Down, Left, Right, Pause, -, =, ,, ., /).\n"
      "# A controller: pad.ACTION = BUTTON, BUTTON ... with the buttons' places on the pad:\n"
      "# South, East, West, North (South is A on most pads, Cross on others), Back, Guide,\n"
      "# Start, LeftStick and RightStick (the sticks pressed in), LeftShoulder, RightShoulder,\n"
      "# DPadUp, DPadDown, DPadLeft, DPadRight, LeftTrigger, RightTrigger, and the left stick\n"
      "# pushed: LeftStickLeft, LeftStickRight, LeftStickUp, LeftStickDown. An empty value\n"
      "# leaves the action without a key or a button. Besides the actions, pad.dig and\n"
      "# pad.build dig and build at the cursor, which the right stick moves. The sound's\n"
      "# volume-down, volume-up and mute have no button unless you give them one, and neither\n"
      "# has quit.\n"
      "# Below, each action says what it does, then shows the keys and the buttons it has unless\n"
      "# you give it others: take the # off a line and change what follows the =.\n";
  // Each description has a line of its own, so that every commented setting, uncommented, is a
  // valid line that sets what it shows.
  auto heading = [&](std::string_view does) {
    text += "\n# ";
    // The description must not be empty, since front() needs a character. The cast to unsigned
    // char is needed because toupper is undefined for negative values other than EOF.
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(does.front())));
    text.append(does.substr(1)).append(":\n");
  };
  // With the prefix "pad.", the name "jump" and the value "South", this gives "# pad.jump =
  // South".
  auto line = [&](std::string_view prefix, std::string_view name, const std::string& value) {
    text.append("# ").append(prefix).append(name).append(" =");
    // An empty value ends the line at the "=" with no trailing blank; uncommented, such a line
    // leaves the action with no key or button.
    if (!value.empty()) text.append(" ").append(value);
    text += "\n";
  };
  const Bindings keys = DefaultBindings();
  const PadBindings pad = DefaultPadBindings();
  // The same index serves as the Action's value and as the place in both tables, so the enum's
  // values and the tables must keep one order.
  for (size_t i = 0; i < kActionCount; ++i) {
    const ActionText& action = Describe(static_cast<Action>(i));
    heading(action.Does);
    line(kBindPrefix, action.Name, KeyNames(keys[i]));
    line(kPadPrefix, action.Name, ButtonNames(pad.Actions[i]));
  }
  // Dig and build are held apart from the pad's action table, so the loop does not reach them;
  // they get a button line but no key line.
  heading(kDigText.Does);
  line(kPadPrefix, kDigText.Name, ButtonNames(pad.Dig));
  heading(kBuildText.Does);
  line(kPadPrefix, kBuildText.Name, ButtonNames(pad.Build));
  return text;
}

}  // namespace skarrow
