// Saved files: the player's screenshots and terrains, each under a new name with the local date
// and time in the save folder, and the note that names the file or says why it is not there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "overlay.h"
#include "platform/host.h"
#include "terrain.h"

namespace skarrow {

// $XDG_DATA_HOME/skarrow, or ~/.local/share/skarrow when that is unset or not absolute; empty
// when neither gives an absolute folder. Takes the two variables' values (null when unset).
std::string DefaultSaveFolder(const char* xdgDataHome, const char* home);

// The picture, 640 x 480, as screenshot-DATE_TIME.png in the folder; the terrain as it is now
// as terrain-DATE_TIME.bmp, which --terrain loads back to the same grid. The note names the
// file. A save that fails says why in the note and in one line on standard error; nothing else
// changes and the game goes on.
void SaveScreenshot(const std::vector<uint32_t>& picture, const std::string& folder,
                    platform::Host& host, Note& note);
void SaveTerrain(const Terrain& terrain, const std::string& folder, platform::Host& host,
                 Note& note);

}  // namespace skarrow
