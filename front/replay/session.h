// The run that main starts when the command line asks for a recording or a replay: the back
// end it runs over, the observer the main window tells of its frames, the settings it runs with.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "options.h"
#include "platform/backend.h"
#include "platform/writable_file.h"
#include "replay/frame_observer.h"

namespace skarrow::replay {

struct Run {
  std::unique_ptr<platform::Backend> Backend;
  FrameObserver* Observer = nullptr;  // the back end itself, or none for a plain run
  Options Settings;
  // A replay's own terrain, unpacked into memory, which the run's terrain file names: open for
  // the whole run, since the terrain is read again after a lost display.
  std::optional<platform::WritableFile> EmbeddedTerrain;
};

using WindowMaker = std::function<std::unique_ptr<platform::Backend>()>;

// The run the settings ask for. openWindow makes the real window's back end (it may throw
// RuntimeError). When the replay cannot be used or the recording cannot be made, nullopt after
// one line on standard error.
std::optional<Run> PrepareRun(const Options& settings, const std::string& programVersion,
                              const WindowMaker& openWindow);

}  // namespace skarrow::replay
