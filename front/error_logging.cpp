// Error logging: writes the lines of the event log; a failure to write raises the platform's
// run-time error that names the log, for the caller to report.
#include "error_logging.h"

#include "graphics.h"
#include "platform/runtime_error.h"

namespace skarrow {

namespace {

constexpr const char* kLogFile = "Error.log";

std::string Stamp(platform::Host& host) { return host.Date() + ", " + host.Time(); }

// The first line would empty the file: refused when the file is the terrain or a file of the
// program's folder (the program, the library) other than that folder's own log.
void RefuseFilesOfTheGame(State& state, const std::string& path) {
  platform::Host& host = state.HostServices;
  const std::string folder = host.AppPath();
  std::vector<std::string> kept = {TerrainPath(state)};
  for (const std::string& name : host.FolderEntries(folder)) {
    if (name != kLogFile) kept.push_back(folder + "/" + name);
  }
  for (const std::string& file : kept) {
    if (!host.SameFile(path, file)) continue;
    std::string why = "Path/File access error: ";
    why.append(path).append(" (the same file as ").append(file);
    throw platform::RuntimeError(platform::error::kPathAccess,
                                 why.append(", which the log would overwrite)"));
  }
}

// A failure names the log, so that whoever reports it can say what went wrong.
void Write(State& state, const std::string& text, bool append) {
  const bool toStandardError = LogsToStandardError(state);
  const std::string path = LogPath(state);
  try {
    if (toStandardError) {
      state.HostServices.WriteTextLineToStandardError(text);
    } else {
      if (!append) RefuseFilesOfTheGame(state, path);
      state.HostServices.WriteTextLine(path, text, append);
    }
  } catch (const platform::RuntimeError& error) {
    // Built step by step: g++ 12 warns, wrongly, about a chain of + that starts with a literal.
    std::string description = "The log ";
    description.append(toStandardError ? "on standard error" : path)
        .append(" cannot be written: ")
        .append(error.Description());
    throw platform::RuntimeError(error.Number(), description);
  }
}

}  // namespace

std::string LogPath(State& state) {
  const std::string& given = state.Settings.LogFile;
  return given.empty() ? state.HostServices.AppPath() + "/" + kLogFile : given;
}

bool LogsToStandardError(const State& state) {
  return state.Settings.LogFile == kLogOnStandardError;
}

void StartLog(State& state) { Write(state, "Log started - " + Stamp(state.HostServices), false); }

void LogLine(State& state, const std::string& text) { Write(state, text, true); }

void EndLog(State& state) { LogLine(state, "Log ended - " + Stamp(state.HostServices)); }

}  // namespace skarrow
