// Saved files: where the player's screenshots and terrains go, and how each gets a name of its
// own there.
#pragma once

#include <string>

namespace skarrow {

// $XDG_DATA_HOME/skarrow, or ~/.local/share/skarrow when that is unset or not absolute; empty
// when neither gives an absolute folder. Takes the two variables' values (null when unset).
std::string DefaultSaveFolder(const char* xdgDataHome, const char* home);

}  // namespace skarrow
