// Error logging: writes the lines of the event log; a failure to write raises the platform's
// run-time error that names the log, for the caller to report.
#include "error_logging.h"

#include "platform/runtime_error.h"

namespace skarrow {

namespace {

std::string Stamp(platform::Host& host) { return host.Date() + ", " + host.Time(); }

// A failure names the log, so that whoever reports it can say what went wrong.
void Write(State& state, const std::string& text, bool append) {
  const std::string path = LogPath(state);
  try {
    state.HostServices.WriteTextLine(path, text, append);
  } catch (const platform::RuntimeError& error) {
    // Built step by step: g++ 12 warns, wrongly, about a chain of + that starts with a literal.
    std::string description = "The log ";
    description.append(path).append(" cannot be written: ").append(error.Description());
    throw platform::RuntimeError(error.Number(), description);
  }
}

}  // namespace

std::string LogPath(State& state) {
  const std::string& given = state.Settings.LogFile;
  return given.empty() ? state.HostServices.AppPath() + "/Error.log" : given;
}

void StartLog(State& state) { Write(state, "Log started - " + Stamp(state.HostServices), false); }

void LogLine(State& state, const std::string& text) { Write(state, text, true); }

void EndLog(State& state) { LogLine(state, "Log ended - " + Stamp(state.HostServices)); }

}  // namespace skarrow
